// The plain and consult dialog bases driven with real keys and clicks: Esc
// closes through the close button from any control, Enter moves on (grids
// move their column, memos take the line break), Localizar commits the value
// being edited, and a click on a grid title re-sorts the grid's query through
// its marker lines, also when the reopen fails.
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "dialog_support.h"
#include "framework/C_Consult_Form5.h"
#include "platform/forms/application.h"
#include "platform/forms/message_service.h"
#include "platform/forms/screen_cursor.h"

using namespace dialog_testing;

namespace {

// A consult window with an edit, a grid over a query and a memo.
class ListaDialog : public TF_Consult_Form5 {
public:
    explicit ListaDialog(const std::vector<TColunaGrade>& colunas = {}) : Q_Lista("Data_Base") {
        auto* layout = new QVBoxLayout(Panel_Client);
        edtFiltro = new QLineEdit(Panel_Client);
        edtOutro = new QLineEdit(Panel_Client);
        ds = new TDataSource(Q_Lista, this);
        ds->setColunas(colunas);
        grid = new TDBGrid(Panel_Client);
        grid->setDataSource(ds);
        grid->OnTitleClick = [this](const TColumn& Column) { CliqueTitulo(Column); };
        memo = new QPlainTextEdit(Panel_Client);
        for (QWidget* w : std::initializer_list<QWidget*>{edtFiltro, edtOutro, grid, memo}) layout->addWidget(w);
    }
    void B_SairClick(QObject* Sender) override {
        ++sairClicks;
        TF_Consult_Form5::B_SairClick(Sender);
    }

    alvor::data::Query Q_Lista;
    TDataSource* ds;
    QLineEdit* edtFiltro;
    QLineEdit* edtOutro;
    TDBGrid* grid;
    QPlainTextEdit* memo;
    int sairClicks = 0;
};

class FormBasesTest : public SqliteTest {
protected:
    void SetUp() override {
        SqliteTest::SetUp();
        exec("CREATE TABLE romaneio (numero INTEGER, placa TEXT, \"obs\"\"x\" TEXT)");
        exec("INSERT INTO romaneio VALUES (3, 'CCC1111', 'b'), (1, 'AAA2222', 'c'), (2, 'BBB3333', 'a')");
    }
    std::unique_ptr<ListaDialog> abre(const std::vector<TColunaGrade>& colunas = {},
                                      const QString& sql = "SELECT numero, placa, \"obs\"\"x\" FROM romaneio") {
        auto dlg = std::make_unique<ListaDialog>(colunas);
        dlg->Q_Lista.setSql(sql);
        dlg->Q_Lista.open();
        dlg->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
        return dlg;
    }
    void clicaTitulo(ListaDialog& dlg, int coluna) {
        QHeaderView* titulos = dlg.grid->horizontalHeader();
        const QPoint centro(titulos->sectionViewportPosition(coluna) + titulos->sectionSize(coluna) / 2,
                            titulos->height() / 2);
        QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {}, centro);
    }
    QStringList coluna(ListaDialog& dlg, int c) {
        QStringList valores;
        for (int r = 0; r < dlg.ds->rowCount(); ++r) valores << dlg.ds->index(r, c).data().toString();
        return valores;
    }
    alvor::forms::ScriptedMessages messages;
};

TEST_F(FormBasesTest, EscInAnyControlClosesThroughTheCloseButton) {
    auto dlg = abre();
    for (QWidget* controle : std::initializer_list<QWidget*>{dlg->edtFiltro, dlg->grid, dlg->memo}) {
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
        controle->setFocus();
        const int antes = dlg->sairClicks;
        QTest::keyClick(controle, Qt::Key_Escape);
        EXPECT_EQ(dlg->sairClicks, antes + 1) << controle->metaObject()->className();
        EXPECT_FALSE(dlg->isVisible()) << controle->metaObject()->className();
    }
}

TEST_F(FormBasesTest, EnterMovesOnExceptInGridsAndMemos) {
    auto dlg = abre();
    dlg->edtFiltro->setFocus();
    QTest::keyClick(dlg->edtFiltro, Qt::Key_Return);
    EXPECT_EQ(dlg->focusWidget(), dlg->edtOutro);

    struct Caso {
        int de, para;
    };
    for (const Caso c : {Caso{0, 1}, Caso{2, 0}}) {
        dlg->grid->setFocus();
        dlg->grid->setCurrentIndex(dlg->ds->index(1, c.de));
        QTest::keyClick(dlg->grid, Qt::Key_Return);
        EXPECT_EQ(dlg->grid->currentIndex().column(), c.para) << "from column " << c.de;
        EXPECT_EQ(dlg->focusWidget(), dlg->grid);
    }

    dlg->memo->setFocus();
    QTest::keyClicks(dlg->memo, "linha 1");
    QTest::keyClick(dlg->memo, Qt::Key_Return);
    QTest::keyClicks(dlg->memo, "linha 2");
    EXPECT_EQ(dlg->memo->toPlainText(), "linha 1\nlinha 2");
}

TEST_F(FormBasesTest, LocalizarCommitsTheValueBeingEdited) {
    auto dlg = abre();
    QString confirmado;
    QObject::connect(dlg->edtFiltro, &QLineEdit::editingFinished, [&] { confirmado = dlg->edtFiltro->text(); });
    dlg->edtFiltro->setFocus();
    QTest::keyClicks(dlg->edtFiltro, "4711");
    QTest::mouseClick(dlg->B_Localiza, Qt::LeftButton);
    EXPECT_EQ(confirmado, "4711");
    EXPECT_EQ(dlg->focusWidget(), nullptr);
}

TEST_F(FormBasesTest, TitleClicksAppendTheMarkersOnceThenReplaceTheOrder) {
    // The driver drops quotes from result names: the window's own column
    // names the field with the double quote in it.
    auto dlg = abre({{"numero", QString::fromUtf8("Número"), 60}, {"placa", "Placa", 80}, {"obs\"x", "Obs", 0}});
    clicaTitulo(*dlg, 1);
    EXPECT_EQ(dlg->Q_Lista.sql(),
              (QStringList{"SELECT numero, placa, \"obs\"\"x\" FROM romaneio", "/* Clausula WHERE */",
                           "/* Clausula ORDER BY */", "ORDER BY \"placa\""}));
    EXPECT_EQ(coluna(*dlg, 0), (QStringList{"1", "2", "3"}));

    // The field name's double quote is doubled in the order line.
    clicaTitulo(*dlg, 2);
    EXPECT_EQ(dlg->Q_Lista.sql().size(), 4);
    EXPECT_EQ(dlg->Q_Lista.sql().last(), "ORDER BY \"obs\"\"x\"");
    EXPECT_EQ(coluna(*dlg, 0), (QStringList{"2", "3", "1"}));
    EXPECT_EQ(alvor::forms::ScreenCursor::current(), Qt::ArrowCursor);
    EXPECT_TRUE(messages.service().recorded().empty());
}

TEST_F(FormBasesTest, AFailingReopenReachesTheHandlerWithTheQueryClosedAndTheNewStatementKept) {
    // A column whose field the statement does not have (as a calculated
    // field): the database refuses to order a union by it.
    auto dlg = abre({{"NUMERO", QString::fromUtf8("Número"), 60}, {"CALCULADO", "Calculado", 0}},
                    "SELECT numero FROM romaneio UNION ALL SELECT numero FROM romaneio WHERE 0 = 1");
    std::vector<QString> tratados;
    Qt::CursorShape cursorNoTratador = Qt::BlankCursor;
    alvor::forms::Application::instance().setExceptionHandler([&](const std::exception& e) {
        tratados.push_back(QString::fromUtf8(e.what()));
        cursorNoTratador = alvor::forms::ScreenCursor::current();
    });
    clicaTitulo(*dlg, 1);
    alvor::forms::Application::instance().setExceptionHandler({});

    ASSERT_EQ(tratados.size(), 1u);
    EXPECT_TRUE(tratados.front().contains("ORDER BY", Qt::CaseInsensitive)) << tratados.front().toStdString();
    EXPECT_EQ(cursorNoTratador, Qt::ArrowCursor);
    EXPECT_FALSE(dlg->Q_Lista.active());
    EXPECT_EQ(dlg->Q_Lista.sql().last(), "ORDER BY \"CALCULADO\"");
    EXPECT_EQ(dlg->ds->rowCount(), 0);
    EXPECT_EQ(alvor::forms::ScreenCursor::current(), Qt::ArrowCursor);
}

TEST(FormBasesLayout, ControlsCaptionsAndHintsOfTheConsultBase) {
    TF_Consult_Form5 consulta;
    EXPECT_EQ(consulta.windowTitle(), "F_Consult_Form5");
    struct Botao {
        QToolButton* botao;
        QString legenda, dica;
        bool visivel;
    };
    for (const Botao& b : {Botao{consulta.B_Sair, "&Sair", "Fechar a janela", true},
                           Botao{consulta.B_Localiza, "&Localizar", "Localiza um registro", true},
                           Botao{consulta.b_detalhe, "&Detalhes", "Exibir detalhes do item selecionado", true},
                           Botao{consulta.b_imprime, "&Imprime", "Imprimir os dados da consulta", true},
                           Botao{consulta.b_grafico, QString::fromUtf8("&Gráfico"),
                                 QString::fromUtf8("Exibir o gráfico da consulta"), false}}) {
        EXPECT_EQ(b.botao->text(), b.legenda);
        EXPECT_EQ(b.botao->toolTip(), b.dica);
        EXPECT_EQ(b.botao->isVisibleTo(&consulta), b.visivel) << b.legenda.toStdString();
    }
    EXPECT_EQ(consulta.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    TF_Single_Form5 simples;
    EXPECT_EQ(simples.B_Sair->toolTip(), "Fechar a tela");
    EXPECT_EQ(TF_Global_Form5().windowTitle(), QString::fromUtf8("<Inserir um Título>"));
}

}  // namespace
