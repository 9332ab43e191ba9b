// What the module takes over from its host: the host's connection with its
// parameters and language (the data-module half of DBSync), and the check that
// the server's clock agrees with the local one before a dialog opens.
#pragma once

#include <QStringList>

#include "platform/data/database.h"
#include "platform/data/datetime.h"

// Closes the module's own connection, adopts the host's handle, replaces the
// connection parameters with the ones the host wrote into the session table
// (reading them deletes them) and activates the language they name.
void AdoptHostConnection(alvor::data::ConnectionHandle handle);

// The clocks agree when they differ by three hours (0.125 day) or less.
bool ClocksAgree(alvor::data::DateTime server, alvor::data::DateTime local);

// The LANGUAGE parameter of a parameter list as a number; 1 when missing or
// not an integer.
int LanguageOf(const QStringList& params);
