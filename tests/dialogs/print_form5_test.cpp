// The report dialog base driven with real clicks and keys: the guard that
// drops a click arriving while a run is still in progress, the Sender that
// reaches a shared action, recovery after a failed run, Enter moving between
// controls, and the three languages of the toolbar.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "dialog_support.h"
#include "framework/C_Print_Form5.h"
#include "platform/forms/language_dispatcher.h"
#include "platform/forms/message_service.h"

using namespace dialog_testing;

namespace {

// A report dialog with a few filter controls and an action the test scripts.
class FiltroDialog : public TF_Print_Form5 {
public:
    explicit FiltroDialog(bool imprimeNoVisualiza = false) :
        TF_Print_Form5(nullptr, DefinicaoJanela{&TF_Print_Form5::B_VisualizaClick,
                                                imprimeNoVisualiza ? &TF_Print_Form5::B_VisualizaClick
                                                                   : &TF_Print_Form5::B_ImprimeClick,
                                                {}}) {
        auto* layout = new QVBoxLayout(Panel_Client);
        edtA = new QLineEdit(Panel_Client);
        edtB = new QLineEdit(Panel_Client);
        grid = new QTableView(Panel_Client);
        model.setRowCount(2);
        model.setColumnCount(3);
        grid->setModel(&model);
        memo = new QPlainTextEdit(Panel_Client);
        for (QWidget* w : std::initializer_list<QWidget*>{edtA, edtB, grid, memo}) layout->addWidget(w);
    }

    void B_VisualizaClick(QObject* Sender) override {
        TF_Print_Form5::B_VisualizaClick(Sender);
        senders.push_back(Sender);
        if (action) action(Sender);
    }

    QLineEdit* edtA;
    QLineEdit* edtB;
    QTableView* grid;
    QStandardItemModel model;
    QPlainTextEdit* memo;
    std::function<void(QObject*)> action;
    std::vector<QObject*> senders;
};

class PrintForm5Test : public ::testing::Test {
protected:
    void SetUp() override {
        dlg = std::make_unique<FiltroDialog>();
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    }
    alvor::forms::ScriptedMessages messages;
    std::unique_ptr<FiltroDialog> dlg;
};

TEST_F(PrintForm5Test, AClickDuringARunIsDroppedSilentlyAndTheNextClickRuns) {
    dlg->edtA->setFocus();
    QTest::keyClicks(dlg->edtA, "42");
    bool committedBeforeRun = false;
    QObject::connect(dlg->edtA, &QLineEdit::editingFinished, [&] { committedBeforeRun = dlg->senders.empty(); });
    QWidget* focusDuringRun = dlg->edtA;
    bool secondClickArrived = false, flagDuringRun = false;
    dlg->action = [&](QObject*) {
        if (dlg->senders.size() > 1) return;
        focusDuringRun = dlg->focusWidget();
        // The run keeps processing messages (as a preview or a report does):
        // the second click arrives inside it.
        QTimer::singleShot(0, [&] {
            QTest::mouseClick(dlg->B_Visualiza, Qt::LeftButton);
            secondClickArrived = true;
        });
        QTest::qWait(50);
        flagDuringRun = dlg->BotaoClicado;
    };
    QTest::mouseClick(dlg->B_Visualiza, Qt::LeftButton);

    EXPECT_TRUE(secondClickArrived);
    EXPECT_TRUE(flagDuringRun);
    EXPECT_EQ(dlg->senders.size(), 1u);
    EXPECT_TRUE(messages.service().recorded().empty());
    EXPECT_FALSE(dlg->BotaoClicado);
    EXPECT_EQ(focusDuringRun, nullptr);  // the edit was left (and committed) before the run
    EXPECT_TRUE(committedBeforeRun);

    QTest::mouseClick(dlg->B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(dlg->senders.size(), 2u);
}

TEST_F(PrintForm5Test, AfterARunThatFailedTheNextClickRuns) {
    dlg->action = [&](QObject*) {
        if (dlg->senders.size() == 1) throw std::runtime_error("falha na consulta");
    };
    QTest::mouseClick(dlg->B_Visualiza, Qt::LeftButton);
    ASSERT_EQ(messages.service().recorded().size(), 1u);
    EXPECT_EQ(messages.service().recorded().front().text, "falha na consulta");
    EXPECT_FALSE(dlg->BotaoClicado);

    QTest::mouseClick(dlg->B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(dlg->senders.size(), 2u);
    EXPECT_EQ(messages.service().recorded().size(), 1u);
}

TEST(PrintForm5Binding, BothButtonsBoundToOneActionPassTheirOwnButtonAsSender) {
    FiltroDialog shared(/*imprimeNoVisualiza*/ true);
    QTest::mouseClick(shared.B_Imprime, Qt::LeftButton);
    QTest::mouseClick(shared.B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(shared.senders, (std::vector<QObject*>{shared.B_Imprime, shared.B_Visualiza}));

    // With the base's own binding Imprime runs B_ImprimeClick, not the view action.
    FiltroDialog separate;
    QTest::mouseClick(separate.B_Imprime, Qt::LeftButton);
    EXPECT_TRUE(separate.senders.empty());
}

TEST_F(PrintForm5Test, EnterMovesToTheNextControlExceptInGridsAndMemos) {
    bool returnReachedEdit = false;
    QObject::connect(dlg->edtA, &QLineEdit::returnPressed, [&] { returnReachedEdit = true; });
    dlg->edtA->setFocus();
    QTest::keyClick(dlg->edtA, Qt::Key_Return);
    EXPECT_EQ(dlg->focusWidget(), dlg->edtB);
    EXPECT_FALSE(returnReachedEdit);  // the window consumed it

    struct GridCase {
        int from, to;
    };
    for (const GridCase c : {GridCase{0, 1}, GridCase{1, 2}, GridCase{2, 0}}) {
        dlg->grid->setFocus();
        dlg->grid->setCurrentIndex(dlg->model.index(1, c.from));
        QTest::keyClick(dlg->grid, Qt::Key_Return);
        EXPECT_EQ(dlg->grid->currentIndex().column(), c.to) << "from column " << c.from;
        EXPECT_EQ(dlg->grid->currentIndex().row(), 1);
        EXPECT_EQ(dlg->focusWidget(), dlg->grid);
    }

    dlg->memo->setFocus();
    QTest::keyClicks(dlg->memo, "101");
    QTest::keyClick(dlg->memo, Qt::Key_Return);
    QTest::keyClicks(dlg->memo, "102");
    EXPECT_EQ(dlg->memo->toPlainText(), "101\n102");
    EXPECT_EQ(dlg->focusWidget(), dlg->memo);
}

TEST(PrintForm5Languages, TheToolbarAndMessageBoxesFollowTheDispatcher) {
    TF_Print_Form5 base;
    alvor::forms::LanguageDispatcher dispatcher;
    base.siLang_F_Print_Form5->setDispatcher(&dispatcher);
    struct Row {
        int language;
        QString title, view, exit, exitHint, warning, yes;
    };
    const std::vector<Row> rows{
        {2, "Reporte", "&Ver", "&Salir", "Cierre la ventana", "Advertencia", QString::fromUtf8("&Sí")},
        {3, "Report", "&View", "E&xit", "Close the window", "Warning", "&Yes"},
        {1, "Relatorio", "&Visualiza", "&Sair", "Fechar a janela", "Warning", "&Yes"},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(dispatcher.setActiveLanguage(r.language));
        EXPECT_EQ(base.windowTitle(), r.title);
        EXPECT_EQ(base.B_Visualiza->text(), r.view);
        EXPECT_EQ(base.B_Sair->text(), r.exit);
        EXPECT_EQ(base.B_Sair->toolTip(), r.exitHint);
        const auto texts = base.siLang_F_Print_Form5->messageTexts(r.language);
        ASSERT_TRUE(texts.has_value());
        EXPECT_EQ(texts->warning, r.warning);
        EXPECT_EQ(texts->yes, r.yes);
    }
}

}  // namespace
