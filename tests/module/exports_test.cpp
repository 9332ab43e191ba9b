// The built module library driven through its three exports as the host
// drives it: load it, write the host's parameters into the session table,
// DBSync with the host's connection handle, open the statement, LibExit.
// Each case runs in a process of its own, so each loads the library afresh.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLibrary>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "erp_fixture.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/forms/application.h"
#include "platform/forms/language_dispatcher.h"
#include "platform/forms/message_service.h"
#include "platform/forms/toolkit.h"
#include "platform/oradb/erp_database.h"
#include "platform/oradb/ora_connection.h"

using alvor::forms::MessageIcon;

namespace {

using DBSyncEntry = void (*)(void*, std::uintptr_t, void*);
using StatementEntry = void (*)(void*, unsigned char);
using LibExitEntry = void (*)();

class ModuleExports : public ::testing::Test, public ErpFixture {
protected:
    alvor::forms::ScriptedMessages messages;
    alvor::data::Database host{"HOST"};
    QLibrary library{ALVOR_MODULE_LIBRARY};
    DBSyncEntry dbSync = nullptr;
    StatementEntry statement = nullptr;
    LibExitEntry libExit = nullptr;

    void SetUp() override {
        alvor::oradb::registerEmbeddedDriver();
        ASSERT_TRUE(library.load()) << library.errorString().toStdString();
        dbSync = reinterpret_cast<DBSyncEntry>(library.resolve("DBSync"));
        statement = reinterpret_cast<StatementEntry>(library.resolve("Ex_F_RAcertoPastaFechamentoViagem"));
        libExit = reinterpret_cast<LibExitEntry>(library.resolve("LibExit"));
        ASSERT_TRUE(dbSync && statement && libExit);
    }

    void TearDown() override { libExit(); }

    void openHost(double clockOffsetSeconds = 0) {
        host.setDriverName("ORACLE");
        host.params() = {"SERVER NAME=" + path, "CLOCK OFFSET=" + QString::number(clockOffsetSeconds)};
        host.open();
    }

    void writeSession(const std::vector<std::pair<QString, QString>>& params) {
        alvor::data::Query query("HOST");
        query.setSql("INSERT INTO alvor.alvor_session (name, c_value, n_value) VALUES (:n, :v, :o)");
        int order = 0;
        for (const auto& [name, value] : params) {
            query.paramByName("n").setAsString("*BDE*" + name);
            query.paramByName("v").setAsString(value);
            query.paramByName("o").setAsInteger(++order);
            query.execSql();
        }
    }

    void sync() { dbSync(nullptr, host.handle(), nullptr); }

    static alvor::data::Database* moduleDatabase() { return alvor::data::Database::find("Data_Base"); }
    static int moduleLanguage() {
        auto* dispatcher =
            alvor::forms::Application::instance().findChild<alvor::forms::LanguageDispatcher*>("siLangDispatcher_Main");
        return dispatcher ? dispatcher->activeLanguage() : -1;
    }

    // While the returned timer lives: reads the error window's message when
    // it shows and closes the window with Enter.
    static std::unique_ptr<QTimer> closeErrorWindowWhenShown(QString& shown) {
        auto poll = std::make_unique<QTimer>();
        QObject::connect(poll.get(), &QTimer::timeout, [&shown] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != "F_Erro") return;
            if (auto* memo = modal->findChild<QPlainTextEdit*>("Memo1")) shown = memo->toPlainText();
            QTest::keyClick(modal, Qt::Key_Return);
        });
        poll->start(20);
        return poll;
    }

    // Opens the statement modally; closes whatever modal window appears and
    // tells whether one did.
    bool openModalAndClose() {
        bool shown = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                shown = true;
                modal->close();
            }
        });
        poll.start(20);
        statement(nullptr, 1);
        return shown;
    }
};

}  // namespace

TEST(ModuleLibrarySymbols, ExportsExactlyTheThreeEntries) {
    QProcess nm;
    nm.start("nm", {"-D", "--defined-only", ALVOR_MODULE_LIBRARY});
    ASSERT_TRUE(nm.waitForFinished(30000));
    QStringList names;
    for (const QString& line : QString::fromUtf8(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        names << line.section(' ', -1);
    names.sort();
    EXPECT_EQ(names, (QStringList{"DBSync", "Ex_F_RAcertoPastaFechamentoViagem", "LibExit"}));
}

TEST_F(ModuleExports, StartUpMakesTheGlobalsAndLibExitReleasesThem) {
    auto& application = alvor::forms::Application::instance();
    EXPECT_EQ(application.ownedWindowCount(), 5);
    EXPECT_EQ(alvor::forms::toolkitInitCount(), 1);
    ASSERT_NE(moduleDatabase(), nullptr);
    EXPECT_FALSE(moduleDatabase()->connected());
    EXPECT_EQ(moduleLanguage(), 1);
    libExit();
    EXPECT_EQ(application.ownedWindowCount(), 0);
    EXPECT_EQ(moduleDatabase(), nullptr);
    EXPECT_EQ(alvor::forms::toolkitInitCount(), 0);
    libExit();  // a second one is refused quietly, the toolkit is not finalised twice
    EXPECT_TRUE(messages.service().recorded().empty());
}

// The search dialogs are the module's own, hidden, under their form names.
TEST_F(ModuleExports, StartUpMakesTheSearchDialogsUnderTheirFormNames) {
    const std::vector<std::pair<QString, QString>> dialogs{{"F_PesquisaGlobal", "TF_PesquisaGlobal"},
                                                           {"F_PesquisaGlobal2", "TF_PesquisaGlobal2"},
                                                           {"F_PesquisaGlobal5", "TF_PesquisaGlobal5"},
                                                           {"F_PesquisaGlobal5Report", "TF_PesquisaGlobal5Report"}};
    auto find = [](const QString& name) -> QWidget* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name) return w;
        return nullptr;
    };
    for (const auto& [name, className] : dialogs) {
        QWidget* dialog = find(name);
        ASSERT_NE(dialog, nullptr) << name.toStdString();
        EXPECT_EQ(QString(dialog->metaObject()->className()), className);
        EXPECT_FALSE(dialog->isVisible()) << name.toStdString();
    }
    libExit();
    for (const auto& [name, className] : dialogs) EXPECT_EQ(find(name), nullptr) << name.toStdString();
}

TEST_F(ModuleExports, LoadingAgainAfterLibExitStartsTheModuleAgain) {
    // The host releases and unloads the module after a report and loads it
    // again for the next one; whether or not the loader really unmapped it,
    // the second session must work like the first.
    libExit();
    library.unload();
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    dbSync = reinterpret_cast<DBSyncEntry>(library.resolve("DBSync"));
    libExit = reinterpret_cast<LibExitEntry>(library.resolve("LibExit"));
    ASSERT_TRUE(dbSync && libExit);
    openHost();
    writeSession({{"SERVER NAME", path}, {"LANGUAGE", "2"}});
    sync();
    EXPECT_TRUE(messages.service().recorded().empty()) << messages.service().recorded()[0].text.toStdString();
    ASSERT_NE(moduleDatabase(), nullptr);
    EXPECT_EQ(moduleDatabase()->handle(), host.handle());
    EXPECT_EQ(moduleLanguage(), 2);
    EXPECT_EQ(alvor::forms::toolkitInitCount(), 1);
}

TEST_F(ModuleExports, DBSyncTakesTheHostParametersAndLanguage) {
    openHost();
    writeSession({{"SERVER NAME", path}, {"DEFAULT COMPANY", "5"}, {"LANGUAGE", "3"}});
    sync();
    ASSERT_TRUE(messages.service().recorded().empty()) << messages.service().recorded()[0].text.toStdString();
    alvor::data::Database* database = moduleDatabase();
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(database->params(), (QStringList{"SERVER NAME=" + path, "DEFAULT COMPANY=5", "LANGUAGE=3"}));
    EXPECT_EQ(database->handle(), host.handle());
    EXPECT_EQ(moduleLanguage(), 3);
    EXPECT_TRUE(alvor::forms::Application::instance().hasExceptionHandler());
    EXPECT_TRUE(alvor::forms::Application::instance().hasOwnWindow());

    // The rows were consumed: a second DBSync finds none.
    sync();
    EXPECT_TRUE(database->params().isEmpty());
    EXPECT_EQ(moduleLanguage(), 1);
}

TEST_F(ModuleExports, LanguageMissingOrNotANumberIsPortuguese) {
    openHost();
    // Qt's own texts (here its "Close" button) follow the language too.
    struct Case {
        std::vector<std::pair<QString, QString>> rows;
        int expected;
        const char* qtClose;
    };
    const Case cases[] = {{{{"LANGUAGE", "2"}}, 2, "Cerrar"},
                          {{{"LANGUAGE", "espanhol"}}, 1, "Fechar"},
                          {{{"LANGUAGE", "3"}}, 3, "Close"},
                          {{{"LANGUAGE", "9"}}, 3, "Close"},  // outside 1..3: the language stays as it was
                          {{{"DEFAULT COMPANY", "1"}}, 1, "Fechar"}};
    for (const Case& c : cases) {
        writeSession(c.rows);
        sync();
        EXPECT_EQ(moduleLanguage(), c.expected) << c.rows.front().second.toStdString();
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Close"), c.qtClose)
            << c.rows.front().second.toStdString();
    }
}

TEST_F(ModuleExports, ForeignHandleIsRefusedWithoutCrashing) {
    // DBSync installed the error window as the handler before adopting the handle.
    QString shown;
    auto watch = closeErrorWindowWhenShown(shown);
    dbSync(nullptr, 0x7fff1234, nullptr);
    EXPECT_TRUE(shown.contains("Handle de conexão inválido")) << shown.toStdString();
    EXPECT_TRUE(messages.service().recorded().empty());
    EXPECT_FALSE(moduleDatabase()->connected());
}

TEST_F(ModuleExports, ModalStatementChecksTheClockWithinThreeHours) {
    openHost(3 * 3600);  // exactly three hours ahead (the server clock counts whole seconds)
    sync();
    messages.service().clearRecord();
    EXPECT_TRUE(openModalAndClose());
    EXPECT_TRUE(messages.service().recorded().empty());
}

TEST_F(ModuleExports, ModalStatementWarnsWhenTheClocksDifferMore) {
    openHost(-(3 * 3600 + 1));
    sync();
    messages.service().clearRecord();
    EXPECT_FALSE(openModalAndClose());
    ASSERT_EQ(messages.service().recorded().size(), 1u);
    const auto& warning = messages.service().recorded()[0];
    EXPECT_EQ(warning.text, "Data/hora do servidor é muito diferente do computador local.");
    EXPECT_EQ(warning.icon, MessageIcon::Warning);
    EXPECT_EQ(warning.buttons, alvor::forms::MessageButtons(alvor::forms::MessageButton::Ok));
    // The dialog made for the call is gone again.
    EXPECT_EQ(alvor::forms::Application::instance().ownedWindowCount(), 5);
}

TEST_F(ModuleExports, ModelessStatementSkipsTheClockAndLivesOn) {
    openHost(24 * 3600);
    sync();
    messages.service().clearRecord();
    statement(nullptr, 0);
    statement(nullptr, 0);
    EXPECT_TRUE(messages.service().recorded().empty());
    auto& application = alvor::forms::Application::instance();
    EXPECT_EQ(application.ownedWindowCount(), 7);  // two dialogs, none reused
    libExit();
    EXPECT_EQ(application.ownedWindowCount(), 2);  // LibExit does not free them; unloading does
}

TEST_F(ModuleExports, ADatabaseErrorInsideTheStatementDialogShowsTheErrorWindow) {
    openHost();
    sync();
    // The statement's trips table is gone: the run fails in the database.
    alvor::oradb::ErpDatabaseWriter::open(path)->execute("DROP TABLE \"ALVOR_VEN.ROMANEIO\"");
    messages.service().clearRecord();
    QString statementDialog, shownText;
    bool clicked = false;
    auto errorWindow = closeErrorWindowWhenShown(shownText);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() == "F_Erro") return;
        if (!clicked) {
            statementDialog = modal->objectName();
            clicked = true;
            // Clicked from a fresh event: the error window's loop must see this timer again.
            if (auto* view = modal->findChild<QToolButton*>("B_Visualiza"))
                QTimer::singleShot(0, view, [view] { QTest::mouseClick(view, Qt::LeftButton); });
        } else {
            modal->close();
        }
    });
    poll.start(20);
    statement(nullptr, 1);
    EXPECT_EQ(statementDialog, "F_RAcertoPastaFechamentoViagem");
    EXPECT_TRUE(shownText.contains("ALVOR_VEN.ROMANEIO")) << shownText.toStdString();
    EXPECT_TRUE(messages.service().recorded().empty()) << "no default box";
}
