// The host's "Pesquisas" menu on a small demo database of the embedded ERP
// engine: each entry opens its dialog on its sample statement (in the ERP's
// SQL dialect), is driven by keys, and tells what the dialog returned.
#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "dialog_support.h"
#include "host/search_menu.h"
#include "platform/data/database.h"
#include "platform/forms/message_service.h"
#include "platform/oradb/demo_data.h"
#include "platform/oradb/erp_database.h"
#include "platform/oradb/ora_connection.h"
#include "search/C_PesquisaGlobal.h"
#include "search/C_PesquisaGlobal2.h"
#include "search/C_PesquisaGlobal5Report.h"

using namespace dialog_testing;

namespace {

class HostSearchMenuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(folder.isValid());
        auto writer = alvor::oradb::ErpDatabaseWriter::create(folder.filePath("demo.db"));
        alvor::oradb::generateDemoData(*writer, alvor::oradb::DemoOptions{});
    }

    void SetUp() override {
        alvor::oradb::registerEmbeddedDriver();
        host.setDriverName("ORACLE");
        host.params() = {"SERVER NAME=" + folder.filePath("demo.db")};
        host.open();
        addSearchMenu(window, "HOST");
    }

    QAction* entry(const QString& startsWith) {
        for (QAction* menu : window.menuBar()->actions())
            if (menu->text() == "&Pesquisas")
                for (QAction* a : menu->menu()->actions())
                    if (a->text().startsWith(startsWith)) return a;
        ADD_FAILURE() << "no entry " << startsWith.toStdString();
        return nullptr;
    }
    // Runs the entry, with `script` acting on its dialog; the message it showed.
    QString run(const QString& entryText, std::function<void(QDialog*)> script) {
        whenModal([script](QDialog* d) {
            QCoreApplication::processEvents();  // the search some dialogs run on showing
            script(d);
        });
        entry(entryText)->trigger();
        const auto& shown = messages.service().recorded();
        return shown.empty() ? QString() : shown.back().text;
    }

    static QTemporaryDir folder;
    alvor::forms::ScriptedMessages messages;
    alvor::data::Database host{"HOST"};
    QMainWindow window;
};

QTemporaryDir HostSearchMenuTest::folder;

TEST_F(HostSearchMenuTest, EachEntryOpensItsDialogOnTheDemoDataAndTellsWhatItReturned) {
    const QString cliente = run("&Clientes", [](QDialog* d) {
        auto* dialog = qobject_cast<TF_PesquisaGlobal*>(d);
        ASSERT_NE(dialog, nullptr);
        QTest::keyClicks(dialog->Word_Search, "ltda");
        QTest::keyClick(dialog->Word_Search, Qt::Key_Return);
        QTest::keyClick(dialog->DBGrid1, Qt::Key_Down);
        QTest::keyClick(dialog->DBGrid1, Qt::Key_Return);
    });
    EXPECT_TRUE(cliente.startsWith("Cliente escolhido: 1")) << cliente.toStdString();
    EXPECT_TRUE(cliente.contains("Ltda")) << cliente.toStdString();

    const QString romaneio = run("&Romaneios (", [](QDialog* d) {
        auto* dialog = qobject_cast<TF_PesquisaGlobal2*>(d);
        ASSERT_NE(dialog, nullptr);
        QTest::keyClick(dialog->DBGrid1, Qt::Key_Return);
    });
    EXPECT_TRUE(romaneio.contains(QRegularExpression("^Romaneio escolhido: \\d+$"))) << romaneio.toStdString();

    int rowsShown = 0;
    const QString abertos = run("Romaneios em &aberto", [&](QDialog* d) {
        auto* dialog = qobject_cast<TF_PesquisaGlobal5Report*>(d);
        ASSERT_NE(dialog, nullptr);
        rowsShown = dialog->cxGrid1->model()->rowCount();
        QTest::mouseClick(dialog->b_SelecionarTodos, Qt::LeftButton);
        QTest::keyClick(dialog->cxGrid1, Qt::Key_Return);
    });
    // Every trip still open (the "Ativos" filter), none of the closed ones.
    alvor::data::Query open("HOST");
    open.setSql("SELECT COUNT(*) FROM ALVOR_VEN.ROMANEIO WHERE DATA_FINANCEIRO IS NULL");
    open.open();
    ASSERT_GT(open.field(0).asInteger(), 1);
    EXPECT_EQ(rowsShown, open.field(0).asInteger());
    EXPECT_TRUE(abertos.startsWith("Romaneios escolhidos: ")) << abertos.toStdString();
    EXPECT_EQ(abertos.count(", ") + 1, rowsShown) << abertos.toStdString();
}

}  // namespace
