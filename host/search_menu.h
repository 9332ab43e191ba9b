// The host's "Pesquisas" menu: opens each search dialog of the search/ folder
// on a sample statement of the ERP database and shows what it returned.
#pragma once

#include <QString>

class QMainWindow;

// Adds the menu to `window`; the dialogs run on the host's connection `alias`.
void addSearchMenu(QMainWindow& window, const QString& alias);
