// The module's life as the host sees it: start-up when the library is loaded,
// synchronisation with the host's connection (DBSync), opening the
// trip-closing statement dialog, and the release at LibExit.
//
// This is the top of the module: it knows every global window by its class
// and makes them in the order written in module_lifecycle.cpp. Start-up runs
// from the library's load-time initialiser (library_main.cpp), so nothing it
// makes may rely on a namespace-scope object of another file that needs
// dynamic initialisation; such objects are function-local statics.
#pragma once

#include <QString>
#include <QWidget>

#include "platform/data/database.h"
#include "platform/forms/application.h"

// The module's own application object (null before start-up and after unload).
alvor::forms::Application* ModuleApplication();

// Library start-up: toolkit initialisation, the global windows in order, the
// data module, the short date format. `hostFolder`: see TDataModule_Library.
void ModuleStartUp(const QString& hostFolder = {});
// DBSync: installs the module's exception handler, adopts the host's handle,
// takes its parameters and language.
void ModuleDBSync(alvor::data::ConnectionHandle handle);
// Ex_F_RAcertoPastaFechamentoViagem.
void ModuleOpenStatement(bool modal);
// LibExit: frees the global objects in the order start-up made them, then
// finalises the toolkit.
void ModuleLibExit();
// Library unload: the application object goes, and with it every window it
// still owns (modeless statement dialogs).
void ModuleUnload();

// The last statement dialog made (null when none lives).
QWidget* LastStatementDialog();
