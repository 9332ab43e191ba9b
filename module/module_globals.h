// The module's global objects and its life: start-up when the library is
// loaded, synchronisation with the host's connection (DBSync), opening the
// trip-closing statement dialog, and the release at LibExit.
//
// The global windows are made by other parts of the module. Each part that
// provides one registers how to make and free it, from a static initialiser
// of its own source file (the module library links those parts whole, and
// start-up runs after every registration):
//
//   static const bool registered = registerGlobalForm(
//       "TF_PesquisaGlobal5",
//       [] { return F_PesquisaGlobal5 = new TF_PesquisaGlobal5; },
//       [] { delete std::exchange(F_PesquisaGlobal5, nullptr); });
//
// A global window nobody registered is stood in for by a hidden, empty window
// named after it (F_...), so the lifecycle stays the same while parts are
// missing. The trip-closing statement dialog and the error window's exception
// handler plug in the same way (registerStatementDialog,
// registerModuleExceptionHandler).
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "platform/data/database.h"
#include "platform/data/datetime.h"
#include "platform/forms/application.h"

// Makes the window (storing it in its global reference) and returns it.
using GlobalFormCreate = std::function<QWidget*()>;
// Clears the global reference, then destroys the window.
using GlobalFormRelease = std::function<void()>;

// className: "TF_PesquisaGlobal", "TF_PesquisaGlobal2", "TF_PesquisaGlobal5",
// "TF_PesquisaGlobal5Report" or "TF_Erro". A later registration replaces an
// earlier one. Returns true (for static initialisers).
bool registerGlobalForm(const QString& className, GlobalFormCreate create, GlobalFormRelease release);

// Makes a new trip-closing statement dialog (its creation handlers run in it)
// and stores it in the dialog's global reference. Until one is registered the
// module makes a plain window captioned "Demonstrativo Fechamento Viagem".
using StatementDialogCreate = std::function<QWidget*()>;
bool registerStatementDialog(StatementDialogCreate create);

// The application's exception handler that DBSync installs (the error
// window's translation). Until one is registered DBSync installs the default
// message box as the handler.
bool registerModuleExceptionHandler(alvor::forms::ExceptionHandler handler);

// The module's own application object (null before start-up and after unload).
alvor::forms::Application* ModuleApplication();

// Library start-up: toolkit initialisation, the global windows in order, the
// data module, the short date format. `hostFolder`: see TDataModule_Library.
void ModuleStartUp(const QString& hostFolder = {});
// DBSync: adopts the host's handle, takes its parameters and language.
void ModuleDBSync(alvor::data::ConnectionHandle handle);
// Ex_F_RAcertoPastaFechamentoViagem.
void ModuleOpenStatement(bool modal);
// LibExit: frees the global objects in order, then finalises the toolkit.
void ModuleLibExit();
// Library unload: the application object goes, and with it every window it
// still owns (modeless statement dialogs).
void ModuleUnload();

// The last statement dialog made (null when none lives).
QWidget* LastStatementDialog();

// The clock check of the modal dialog: the clocks agree when they differ by
// three hours (0.125 day) or less.
bool ClocksAgree(alvor::data::DateTime server, alvor::data::DateTime local);

// The LANGUAGE parameter of a parameter list as a number; 1 when missing or
// not an integer.
int LanguageOf(const QStringList& params);
