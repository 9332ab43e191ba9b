// The trip-closing statement dialog on a small embedded ERP database, driven
// with real keys and clicks: presets from the server's clock, the packing-list
// picker (F3 with any shift, its refusals and its statement), and the run with
// its refusals, the key table it leaves, preview and print.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "dialog_support.h"
#include "framework/U_Preview.h"
#include "module/U_Datamodule_Library.h"
#include "platform/data/query.h"
#include "platform/forms/message_service.h"
#include "platform/oradb/erp_database.h"
#include "platform/oradb/ora_connection.h"
#include "platform/report/report.h"
#include "reports/U_RAcertoPastaFechamentoViagem.h"
#include "search/C_PesquisaGlobal5.h"

using alvor::data::DateTime;
using alvor::data::Query;
using alvor::data::Variant;
using alvor::forms::MessageIcon;
using namespace dialog_testing;

namespace {

constexpr double kClockOffsetDays = 10;

DateTime dia(int y, int m, int d) { return DateTime::fromParts(y, m, d); }

// Two companies; company 1 has trips 101 and 103 emitted on 10/09/2026 and
// trip 102 emitted on 28/08/2026 but closed on 05/09/2026; company 2 has trip
// 201 on 10/09/2026. Every trip carries one invoice.
struct TripDatabase {
    QTemporaryDir folder;
    QString path;

    TripDatabase() {
        path = folder.filePath("erp.db");
        auto db = alvor::oradb::ErpDatabaseWriter::create(path);
        db->insert("ALVOR_FIS.EMPRESA", {{"CODIGO_EMPRESA", Variant(1)}, {"RAZAO_SOCIAL", Variant("Frangos Ltda")}});
        db->insert("ALVOR_FIS.EMPRESA", {{"CODIGO_EMPRESA", Variant(2)}, {"RAZAO_SOCIAL", Variant("Suinos SA")}});
        db->grantCompany("ALVOR", 1);
        db->grantCompany("ALVOR", 2);
        struct Trip {
            int number, company;
            DateTime emitted, closed;
        };
        const Trip trips[] = {{101, 1, dia(2026, 9, 10), dia(2026, 9, 12)},
                              {102, 1, dia(2026, 8, 28), dia(2026, 9, 5)},
                              {103, 1, dia(2026, 9, 10), dia(2026, 9, 11)},
                              {201, 2, dia(2026, 9, 10), dia(2026, 9, 12)}};
        for (const Trip& t : trips) {
            db->insert("ALVOR_VEN.ROMANEIO", {{"SEQUENCIAL_ROMANEIO", Variant(t.number)},
                                              {"CODIGO_EMPRESA", Variant(t.company)},
                                              {"DATA", Variant(t.emitted)},
                                              {"DATA_FINANCEIRO", Variant(t.closed)},
                                              {"OBSERVACOES", Variant(QString("Rota %1").arg(t.number))}});
            db->insert("ALVOR_MAT.NOTA_SAIDA", {{"SEQUENCIAL_NOTA_SAIDA", Variant(t.number * 10)},
                                                {"CODIGO_EMPRESA", Variant(t.company)},
                                                {"NOTA_SAIDA", Variant(t.number * 10)},
                                                {"SEQUENCIAL_ROMANEIO", Variant(t.number)},
                                                {"DATA_EMISSAO", Variant(t.emitted)},
                                                {"VALOR_TOTAL", Variant(100.0)}});
        }
    }
};

class AcertoPastaDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        alvor::oradb::registerEmbeddedDriver();
        qputenv("ALVOR_SERVER_NAME", erp.path.toUtf8());
        dm = std::make_unique<TDataModule_Library>(nullptr, erp.folder.path());
        qunsetenv("ALVOR_SERVER_NAME");
        QStringList& params = dm->Database1.params();
        params.removeIf([](const QString& l) { return l.startsWith("DEFAULT COMPANY="); });
        params << "DEFAULT COMPANY=1" << QString("CLOCK OFFSET=%1").arg(kClockOffsetDays * 86400);
        F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
        dlg = std::make_unique<TF_RAcertoPastaFechamentoViagem>();
        for (auto* report : {&dlg->ppRelatorioAnalitico(), &dlg->ppRelatorioSintetico()})
            report->printDialog = [this](QPrinter&) {
                ++printDialogs;
                return false;  // the user cancels: nothing reaches a printer
            };
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
        rejectModalsAfter(20000);
    }
    void TearDown() override {
        dlg.reset();
        delete std::exchange(F_PesquisaGlobal5, nullptr);
    }

    void setPeriod(const QString& from, const QString& to) {
        for (auto [edit, text] : {std::pair{dlg->edtDataInicial, from}, std::pair{dlg->edtDataFinal, to}}) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, text);
        }
    }
    void typeMemo(const QString& text) {
        dlg->edtRomaneio->setFocus();
        dlg->edtRomaneio->clear();
        const QStringList lines = text.split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0) QTest::keyClick(dlg->edtRomaneio, Qt::Key_Return);
            QTest::keyClicks(dlg->edtRomaneio, lines[i]);
        }
    }
    static QList<int> keyTable() {
        Query q("Data_Base");
        q.setSql("SELECT NUMERO FROM ALVOR.CLAUSULA_IN WHERE CHAVE = 1 ORDER BY NUMERO");
        q.open();
        QList<int> numbers;
        for (bool more = q.first(); more; more = q.next()) numbers << q.field(0).asInteger();
        return numbers;
    }
    const std::vector<alvor::forms::RecordedMessage>& recorded() { return messages.service().recorded(); }

    alvor::forms::ScriptedMessages messages;
    TripDatabase erp;
    std::unique_ptr<TDataModule_Library> dm;
    std::unique_ptr<TF_RAcertoPastaFechamentoViagem> dlg;
    int printDialogs = 0;
};

TEST_F(AcertoPastaDialogTest, ShowingPresetsTheServerDateAndTheSessionCompany) {
    const DateTime serverToday = DateTime(DateTime::now().days + kClockOffsetDays).dateOnly();
    EXPECT_EQ(dlg->windowTitle(), "Demonstrativo Fechamento Viagem");
    EXPECT_EQ(dlg->edtDataInicial->date(), serverToday);
    EXPECT_EQ(dlg->edtDataFinal->date(), serverToday);
    EXPECT_EQ(dlg->EmpresaEscolhida().toInt(), 1);
    EXPECT_EQ(dlg->cmbEmpresa->count(), 2);
    EXPECT_EQ(dlg->Q_Empresa.fieldByName("CODIGO_EMPRESA").asInteger(), 1);
    EXPECT_EQ(dlg->rdgTipoEmissao->value(), "E");
    EXPECT_EQ(dlg->rdgModoImpressao->value(), "S");
}

TEST_F(AcertoPastaDialogTest, RunsRefuseOrFillTheKeyTableFromTheMemo) {
    struct Case {
        const char* what;
        QString from, to, memo;
        int dateKind;     // rdgTipoEmissao
        QString message;  // empty: the run goes through
        MessageIcon icon;
        std::function<QWidget*()> focus;  // the control a refusal focuses
        QList<int> keys;
        int flag;
    };
    auto memo = [this]() -> QWidget* { return dlg->edtRomaneio; };
    auto from = [this]() -> QWidget* { return dlg->edtDataInicial; };
    auto to = [this]() -> QWidget* { return dlg->edtDataFinal; };
    const std::vector<Case> cases{
        {"blank memo", "01092026", "30092026", "  \n\n ", 0, {}, {}, nullptr, {}, 1},
        {"number with blanks", "01092026", "30092026", "  101  ", 0, {}, {}, nullptr, {101}, 0},
        {"same number twice", "01092026", "30092026", "101\n\n101", 0, {}, {}, nullptr, {101, 101}, 0},
        {"equal dates", "10092026", "10092026", "103", 0, {}, {}, nullptr, {103}, 0},
        {"emitted outside, closed inside the period",
         "01092026",
         "30092026",
         "102",
         1,
         QString::fromUtf8("Romaneio (102) não cadastrado no periodo!"),
         MessageIcon::Error,
         memo,
         {},
         -1},
        {"empty date",
         "",
         "30092026",
         "",
         0,
         QString::fromUtf8("Informar a Data Inicial e Final para emissão do relatório"),
         MessageIcon::Information,
         from,
         {},
         -1},
        {"reversed period",
         "30092026",
         "01092026",
         "",
         0,
         QString::fromUtf8("Data Inicial é maior que a Data Final"),
         MessageIcon::Information,
         to,
         {},
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.service().clearRecord();
        printDialogs = 0;
        setPeriod(c.from, c.to);
        typeMemo(c.memo);
        dlg->rdgTipoEmissao->button(c.dateKind)->setChecked(true);
        QTest::mouseClick(dlg->B_Imprime, Qt::LeftButton);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(recorded().empty()) << recorded().front().text.toStdString();
            EXPECT_EQ(printDialogs, 1);
            EXPECT_TRUE(dlg->Q_RelatorioSintetico.active());  // stays open after the run
            EXPECT_EQ(dlg->Q_RelatorioSintetico.paramByName("TODOS_ROMANEIOS").value().toInt(), c.flag);
            EXPECT_EQ(keyTable(), c.keys);
        } else {
            ASSERT_EQ(recorded().size(), 1u);
            EXPECT_EQ(recorded().front().text, c.message);
            EXPECT_EQ(recorded().front().icon, c.icon);
            EXPECT_EQ(dlg->focusWidget(), c.focus());
            EXPECT_EQ(printDialogs, 0);
        }
        EXPECT_EQ(dlg->edtRomaneio->toPlainText(), c.memo);  // the memo keeps its lines
        EXPECT_FALSE(dlg->BotaoClicado);
    }
}

TEST_F(AcertoPastaDialogTest, VisualizaPreviewsTheChosenLayoutAndImprimePrintsWithoutPreview) {
    setPeriod("01092026", "30092026");
    dlg->rdgModoImpressao->button(1)->setChecked(true);  // Analítico
    QString previewName;
    whenModal(
        [&](QDialog* modal) {
            previewName = modal->metaObject()->className();
            modal->close();
        },
        dlg.get());
    QTest::mouseClick(dlg->B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(previewName, "TF_Preview");
    EXPECT_EQ(dlg->ppRelatorioAnalitico().deviceType, "Screen");
    EXPECT_EQ(printDialogs, 0);
    EXPECT_TRUE(dlg->Q_RelatorioAnalitico.active());
    EXPECT_TRUE(dlg->findChildren<TF_Preview*>().isEmpty());  // released after closing

    QTest::mouseClick(dlg->B_Imprime, Qt::LeftButton);  // a preview here would be left open and fail
    EXPECT_EQ(printDialogs, 1);
    EXPECT_EQ(dlg->ppRelatorioAnalitico().deviceType, "Printer");
    EXPECT_TRUE(recorded().empty());
}

TEST_F(AcertoPastaDialogTest, F3WithAnyShiftPicksATripOfThePeriodIntoTheMemo) {
    setPeriod("01092026", "30092026");
    typeMemo("555");
    const Qt::KeyboardModifiers shifts[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier};
    const QStringList picks = {"101", "103", "101"};
    QList<int> rowsListed;
    for (int i = 0; i < 3; ++i) {
        whenModal(
            [&, i](QDialog* modal) {
                auto* search = qobject_cast<TF_PesquisaGlobal5*>(modal);
                ASSERT_NE(search, nullptr);
                rowsListed << search->DBGrid1->model()->rowCount();
                search->Word_Search->setText(picks[i]);
                QTest::keyClick(search->Word_Search, Qt::Key_Return);
            },
            dlg.get());
        QTest::keyClick(dlg->edtRomaneio, Qt::Key_F3, shifts[i]);
    }
    // Trips 102 (emitted before the period) and 201 (another company) are not offered.
    EXPECT_EQ(rowsListed, (QList<int>{2, 2, 2}));
    EXPECT_EQ(dlg->edtRomaneio->toPlainText(), "555\n101\n103\n101");
    EXPECT_EQ(F_PesquisaGlobal5->Query.sql().at(1),
              TF_RAcertoPastaFechamentoViagem::SqlDosRomaneios("1", dia(2026, 9, 1), dia(2026, 9, 30)));

    // Cancelling adds nothing.
    whenModal([](QDialog* modal) { modal->reject(); }, dlg.get());
    QTest::mouseClick(dlg->btnRomaneio, Qt::LeftButton);
    EXPECT_EQ(dlg->edtRomaneio->toPlainText(), "555\n101\n103\n101");
}

TEST_F(AcertoPastaDialogTest, ThePickerRefusesAnIncompletePeriodAndAcceptsEqualDates) {
    struct Case {
        QString from, to, message;
    };
    const Case cases[] = {
        {"10092026", "", "Informar a Data Inicial e Final para Efetuar a Pesquisa."},
        {"11092026", "10092026", QString::fromUtf8("Data Inicial é maior que a Data Final")},
    };
    for (const Case& c : cases) {
        messages.service().clearRecord();
        setPeriod(c.from, c.to);
        QTest::mouseClick(dlg->btnRomaneio, Qt::LeftButton);
        ASSERT_EQ(recorded().size(), 1u);
        EXPECT_EQ(recorded().front().text, c.message);
        EXPECT_EQ(recorded().front().icon, MessageIcon::Information);
        EXPECT_EQ(dlg->focusWidget(), dlg->edtRomaneio);
    }
    messages.service().clearRecord();
    setPeriod("10092026", "10092026");
    int rows = -1;
    whenModal(
        [&](QDialog* modal) {
            rows = qobject_cast<TF_PesquisaGlobal5*>(modal)->DBGrid1->model()->rowCount();
            modal->reject();
        },
        dlg.get());
    QTest::mouseClick(dlg->btnRomaneio, Qt::LeftButton);
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(recorded().empty());
}

// Esc is no way out of the dialog: from the memo or a date box it leaves the
// dialog open with everything typed.
TEST_F(AcertoPastaDialogTest, EscKeepsTheDialogOpenAndWhatWasTyped) {
    setPeriod("01092026", "30092026");
    typeMemo("101\n103");
    for (QWidget* focus : std::initializer_list<QWidget*>{dlg->edtRomaneio, dlg->edtDataFinal, dlg->cmbEmpresa}) {
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_TRUE(dlg->isVisible()) << focus->objectName().toStdString();
    }
    EXPECT_EQ(dlg->edtRomaneio->toPlainText(), "101\n103");
    EXPECT_EQ(dlg->edtDataInicial->date(), dia(2026, 9, 1));
}

// Minimising and restoring is no new opening: the chosen company and period
// stay; hiding and showing again presets them anew.
TEST_F(AcertoPastaDialogTest, RestoringAfterMinimisingKeepsTheChoicesAndReopeningPresets) {
    dlg->EscolheEmpresa(Variant(2));
    setPeriod("01092026", "30092026");
    dlg->showMinimized();
    QCoreApplication::processEvents();
    dlg->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg->EmpresaEscolhida().toInt(), 2);
    EXPECT_EQ(dlg->edtDataInicial->date(), dia(2026, 9, 1));
    EXPECT_EQ(dlg->edtDataFinal->date(), dia(2026, 9, 30));

    dlg->hide();
    dlg->show();
    EXPECT_EQ(dlg->EmpresaEscolhida().toInt(), 1);
    EXPECT_EQ(dlg->edtDataFinal->date(), DateTime(DateTime::now().days + kClockOffsetDays).dateOnly());
}

// A company list that cannot be read: its error is shown and the dialog is
// not opened, neither modally (exec returns) nor modelessly.
TEST_F(AcertoPastaDialogTest, FailingPresetsShowTheErrorAndOpenNothing) {
    TF_RAcertoPastaFechamentoViagem broken;
    broken.Q_Empresa.setSql("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM ALVOR_FIS.EMPRESA_REMOVIDA");
    messages.service().clearRecord();
    EXPECT_EQ(broken.exec(), QDialog::Rejected);
    EXPECT_FALSE(broken.isVisible());
    ASSERT_EQ(recorded().size(), 1u);
    EXPECT_EQ(recorded().front().icon, MessageIcon::Error);
    EXPECT_TRUE(recorded().front().text.contains("ORA-00942")) << recorded().front().text.toStdString();

    broken.show();
    EXPECT_FALSE(broken.isVisible());
    EXPECT_EQ(recorded().size(), 2u);
}

TEST(SqlDosRomaneios, IsThePickersStatementWithTheDatesInTheShortFormat) {
    EXPECT_EQ(TF_RAcertoPastaFechamentoViagem::SqlDosRomaneios("7", dia(2026, 9, 1), dia(2026, 9, 30)),
              QString::fromUtf8("SELECT /*PRG # 8658*/ V.SEQUENCIAL_ROMANEIO \"Código\", SUBSTR(V.OBSERVACOES,1,30) "
                                "\"Observação\", V.CODIGO_EMPRESA \"Empresa\"  FROM ALVOR_VEN.ROMANEIO V WHERE "
                                "V.CODIGO_EMPRESA = DECODE(NVL(7,0),0,V.CODIGO_EMPRESA,7)   AND TRUNC(V.DATA) BETWEEN "
                                "'01/09/2026' AND '30/09/2026'   AND EXISTS (SELECT n.sequencial_nota_Saida "
                                "                 FROM alvor_mat.nota_saida n                  WHERE "
                                "n.sequencial_romaneio = v.sequencial_romaneio)"));
}

}  // namespace
