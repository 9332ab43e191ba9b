// The three other search dialogs driven with real keys and clicks over a
// SQLite table: the first generation's :WordSearch parameter and its order
// rewritten by title clicks, the second generation leaving a single row open,
// and the multi-select dialog's ticks, active-flag filter, result list and
// parameters, with nothing it ticks ever reaching the database, the single
// row only the user's search may choose, and the grid's order kept.
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "dialog_support.h"
#include "platform/forms/message_service.h"
#include "search/C_PesquisaGlobal.h"
#include "search/C_PesquisaGlobal2.h"
#include "search/C_PesquisaGlobal5Report.h"

using alvor::data::Variant;
using alvor::forms::MessageIcon;
using namespace dialog_testing;

namespace {

// Six rows; one name is null, two rows are inactive.
class VariantesTest : public SqliteTest {
protected:
    void SetUp() override {
        SqliteTest::SetUp();
        exec("PRAGMA case_sensitive_like = ON");  // as the ERP database compares
        exec("create table r (codigo integer, nome text, ativo integer, sel integer default 0)");
        exec(
            "insert into r (codigo, nome, ativo) values (10, 'ALFA', 1), (11, 'beta', 1), (12, 'Gama', 0),"
            " (20, 'ALFAIATE', 1), (21, null, 1), (30, 'DELTA ALFA', 0)");
    }

    static QStringList column(QTableView* grid, int c) {
        QStringList values;
        for (int r = 0; r < grid->model()->rowCount(); ++r) values << grid->model()->index(r, c).data().toString();
        return values;
    }
    static void clickTitle(QTableView* grid, int c) {
        QHeaderView* header = grid->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(c) + 4, header->height() / 2));
    }
    static void goTo(QTableView* grid, int row, int c) {
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(row, c));
    }
    int countWhere(const QString& condition) {
        alvor::data::Query q("Data_Base");
        q.setSql("SELECT COUNT(*) FROM r WHERE " + condition);
        q.open();
        return q.field(0).asInteger();
    }
    bool recorded(MessageIcon icon, const QString& fragment) {
        for (const auto& m : messages.service().recorded())
            if (m.icon == icon && m.text.contains(fragment)) return true;
        return false;
    }

    alvor::forms::ScriptedMessages messages;
};

// ---------------------------------------------------------------------------
// First generation

class PesquisaGlobalTest : public VariantesTest {
protected:
    void SetUp() override {
        VariantesTest::SetUp();
        dlg = std::make_unique<TF_PesquisaGlobal>();
        dlg->Query.setSql("SELECT codigo AS \"CODIGO\", nome AS \"NOME\" FROM r\r\nWHERE Upper(nome) LIKE :WordSearch");
        dlg->WordSearch = true;
        dlg->ResultField = 2;
    }
    Variant open(std::function<void(TF_PesquisaGlobal&)> script) {
        whenModal([this, script](QDialog*) { script(*dlg); });
        return dlg->Open();
    }
    std::unique_ptr<TF_PesquisaGlobal> dlg;
};

TEST_F(PesquisaGlobalTest, TheWordBecomesTheParameterInEachMatchMode) {
    struct Case {
        QRadioButton* TF_PesquisaGlobal::*mode;
        QString typed, parameter;
        QStringList found;
    };
    const std::vector<Case> cases{
        {&TF_PesquisaGlobal::RadioButton1, "  alfa ", "%ALFA%", {"ALFA", "ALFAIATE", "DELTA ALFA"}},
        {&TF_PesquisaGlobal::RadioButton2, "alfa", "ALFA%", {"ALFA", "ALFAIATE"}},
        {&TF_PesquisaGlobal::RadioButton3, "alfa", "%ALFA", {"ALFA", "DELTA ALFA"}},
        // Accented letters are upper-cased too, as the database does the column.
        {&TF_PesquisaGlobal::RadioButton1, QString::fromUtf8("ção"), QString::fromUtf8("%ÇÃO%"), {}},
    };
    for (const Case& c : cases) {
        QString parameter;
        QStringList found;
        open([&](TF_PesquisaGlobal& d) {
            (d.*c.mode)->setChecked(true);
            typeText(d.Word_Search, c.typed);
            QTest::keyClick(d.Word_Search, Qt::Key_Return);
            parameter = d.Query.paramByName("WordSearch").value().toString();
            found = column(d.DBGrid1, 1);
            QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
        });
        EXPECT_EQ(parameter, c.parameter) << c.typed.toStdString();
        found.sort();
        EXPECT_EQ(found, c.found) << c.typed.toStdString();
    }
}

// Each showing empties the word box, and the empty word with "Conteúdo"
// matches every row whose column is not null.
TEST_F(PesquisaGlobalTest, EachShowingStartsWithAnEmptyWordMatchingEveryNonNullValue) {
    open([](TF_PesquisaGlobal& d) {
        QTest::keyClicks(d.Word_Search, "beta");
        QTest::keyClick(d.Word_Search, Qt::Key_F3);
        QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
    });
    QString word, parameter;
    int rows = -1;
    bool wordFocused = false;
    open([&](TF_PesquisaGlobal& d) {
        word = d.Word_Search->text();
        parameter = d.Query.paramByName("WordSearch").value().toString();
        rows = d.DBGrid1->model()->rowCount();
        wordFocused = d.focusWidget() == d.Word_Search;
        QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
    });
    EXPECT_EQ(word, "");
    EXPECT_EQ(parameter, "%%");
    EXPECT_EQ(rows, 5);
    EXPECT_TRUE(wordFocused);
}

TEST_F(PesquisaGlobalTest, OkReturnsTheResultFieldAndKeepsTheWholeRowUntilTheNextOk) {
    const Variant picked = open([](TF_PesquisaGlobal& d) {
        QTest::keyClicks(d.Word_Search, "gama");
        QTest::keyClick(d.Word_Search, Qt::Key_Return);  // searches, then the grid has the focus
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(picked.toString(), "Gama");
    ASSERT_EQ(dlg->Results.size(), 2u);
    EXPECT_EQ(dlg->GetResults(1).toInt(), 12);
    EXPECT_EQ(dlg->GetResults(2).toString(), "Gama");
    EXPECT_TRUE(dlg->GetResults(3).isNull());
    EXPECT_FALSE(dlg->Query.active());

    const Variant cancelled = open([](TF_PesquisaGlobal& d) { QTest::keyClick(d.DBGrid1, Qt::Key_Escape); });
    EXPECT_TRUE(cancelled.isNull());
    EXPECT_EQ(dlg->GetResults(1).toInt(), 12);  // still the last chosen row
}

TEST_F(PesquisaGlobalTest, TitleClicksCycleTheDirectionAndKeepTheFilterAndItsParameter) {
    struct Step {
        int title;
        QStringList names;
        const char* order;
    };
    const std::vector<Step> steps{
        {1, {"ALFA", "ALFAIATE", "DELTA ALFA"}, "order by \"NOME\" ASC /* ORDER ASC */"},
        {1, {"DELTA ALFA", "ALFAIATE", "ALFA"}, "order by \"NOME\" DESC /* ORDER DESC */"},
        {1, {"ALFA", "ALFAIATE", "DELTA ALFA"}, "order by \"NOME\" ASC /* ORDER ASC */"},
        {0, {"ALFA", "ALFAIATE", "DELTA ALFA"}, "order by \"CODIGO\" ASC /* ORDER ASC */"},
        {0, {"DELTA ALFA", "ALFAIATE", "ALFA"}, "order by \"CODIGO\" DESC /* ORDER DESC */"},
        {1, {"ALFA", "ALFAIATE", "DELTA ALFA"}, "order by \"NOME\" ASC /* ORDER ASC */"},
    };
    std::vector<QStringList> seen;
    std::vector<QString> statements;
    QString parameter;
    open([&](TF_PesquisaGlobal& d) {
        QTest::keyClicks(d.Word_Search, "alfa");
        QTest::keyClick(d.Word_Search, Qt::Key_F3);
        for (const Step& s : steps) {
            clickTitle(d.DBGrid1, s.title);
            seen.push_back(column(d.DBGrid1, 1));
            statements.push_back(d.Query.sql().join('\n'));
        }
        parameter = d.Query.paramByName("WordSearch").value().toString();
        QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
    });
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(seen.at(i), steps.at(i).names) << "click " << i;
        EXPECT_TRUE(statements.at(i).endsWith(steps.at(i).order)) << statements.at(i).toStdString();
        EXPECT_TRUE(statements.at(i).contains(" where Upper(nome) LIKE :WordSearch")) << statements.at(i).toStdString();
        EXPECT_EQ(statements.at(i).count("order by"), 1) << statements.at(i).toStdString();
    }
    EXPECT_EQ(parameter, "%ALFA%");
    EXPECT_TRUE(messages.service().recorded().empty());
}

// "where" inside a literal splits the statement in the wrong place: the new
// statement does not run, the user is told, and the previous one is back.
TEST_F(PesquisaGlobalTest, AFailingOrderSaysSoAndPutsThePreviousStatementBack) {
    dlg->WordSearch = false;
    dlg->ResultField = 1;
    dlg->Query.setSql("SELECT codigo AS \"CODIGO\", 'somewhere' AS \"ONDE\" FROM r");
    const QStringList previous = dlg->Query.sql();
    QStringList after;
    int rows = -1;
    bool stillOpen = false;
    const Variant picked = open([&](TF_PesquisaGlobal& d) {
        clickTitle(d.DBGrid1, 0);
        after = d.Query.sql();
        rows = d.DBGrid1->model()->rowCount();
        stillOpen = d.isVisible();
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(after, previous);
    EXPECT_EQ(rows, 6);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(messages.service().recorded().size(), 1u);  // the silent stop adds nothing
    EXPECT_EQ(messages.service().recorded().front().text, "Erro no filtro!");
    EXPECT_EQ(messages.service().recorded().front().icon, MessageIcon::Error);
    EXPECT_EQ(picked.toInt(), 10);
}

// ---------------------------------------------------------------------------
// Second generation

class PesquisaGlobal2Test : public VariantesTest {
protected:
    void SetUp() override {
        VariantesTest::SetUp();
        dlg = std::make_unique<TF_PesquisaGlobal2>();
    }
    std::unique_ptr<TF_PesquisaGlobal2> dlg;
};

TEST_F(PesquisaGlobal2Test, ASingleRowFoundStaysOpenAndEnterInTheGridChoosesIt) {
    QString operatorShown;
    QStringList columns;
    int rows = -1;
    bool stillOpen = false, gridFocused = false;
    whenModal([&](QDialog*) {
        operatorShown = dlg->ComboBox2->currentText();
        for (int i = 0; i < dlg->ComboBox1->count(); ++i) columns << dlg->ComboBox1->itemText(i);
        QTest::keyClicks(dlg->Word_Search, "et");  // "Contendo": only beta
        QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
        rows = dlg->DBGrid1->model()->rowCount();
        stillOpen = dlg->isVisible();
        gridFocused = dlg->focusWidget() == dlg->DBGrid1;
        QTest::keyClick(dlg->DBGrid1, Qt::Key_Return);
    });
    const Variant picked =
        dlg->Open("SELECT rowid AS \"ROWID\", codigo AS \"CODIGO\", nome AS \"NOME\" FROM r", 2, 3, 1, pgWordSearch);
    EXPECT_EQ(operatorShown, "Contendo");
    EXPECT_EQ(columns, (QStringList{"ROWID", "CODIGO", "NOME"}));  // ROWID is an ordinary column here
    EXPECT_EQ(rows, 1);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(gridFocused);
    EXPECT_EQ(picked.toInt(), 11);
    EXPECT_EQ(dlg->Query.sql().at(4), QString("WHERE Upper(\"NOME\") LIKE '%ET%' "));
}

// ---------------------------------------------------------------------------
// Multi-select

class PesquisaReportTest : public VariantesTest {
protected:
    void SetUp() override {
        VariantesTest::SetUp();
        dlg = std::make_unique<TF_PesquisaGlobal5Report>();
    }
    // Opens the dialog over `sql` and runs `script` once its first search ran.
    std::unique_ptr<QStringList> open(const QString& sql, bool multi,
                                      std::function<void(TF_PesquisaGlobal5Report&)> script, int resultField = 1) {
        dlg->parametrosPesquisa.Sql = sql;
        dlg->parametrosPesquisa.utilizaMultiplasSelecao = multi;
        dlg->parametrosPesquisa.ResultField = resultField;
        whenModal([this, script](QDialog*) {
            QCoreApplication::processEvents();
            script(*dlg);
        });
        return dlg->Open();
    }

public:  // the table of cases drives the dialog through these
    QTableView* grid() const { return dlg->cxGrid1; }
    void tick(int row) {
        goTo(grid(), row, 0);
        QTest::keyClick(grid(), Qt::Key_Space);
    }

protected:
    std::unique_ptr<TF_PesquisaGlobal5Report> dlg;
};

const QString kMulti = "SELECT sel AS SEL, codigo AS CODIGO, nome AS NOME FROM r WHERE nome IS NOT NULL";

// Only the user's own search picks a single row by itself. The list filled
// on showing stays on screen, also when it holds one row, and also when the
// word left from the last call (which found one row) finds it again.
TEST_F(PesquisaReportTest, OnlyTheUsersSearchChoosesASingleRowFound) {
    int rowsShown = -1;
    auto chosen = open(kMulti + " AND codigo = 11", true, [&](TF_PesquisaGlobal5Report& d) {
        rowsShown = grid()->model()->rowCount();
        QTest::mouseClick(d.B_OK, Qt::LeftButton);
    });
    EXPECT_EQ(rowsShown, 1);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, QStringList{"11"}) << "the only row, unticked";

    chosen = open(kMulti, true, [&](TF_PesquisaGlobal5Report& d) {
        QTest::keyClicks(d.Word_Search, "bet");
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
    });
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, QStringList{"11"}) << "the user's search found one row";

    for (int again = 0; again < 2; ++again) {
        bool shown = false;
        QString word;
        chosen = open(kMulti, true, [&](TF_PesquisaGlobal5Report& d) {
            shown = d.isVisible();
            word = d.Word_Search->text();
            rowsShown = grid()->model()->rowCount();
            QTest::keyClick(grid(), Qt::Key_Escape);
        });
        EXPECT_TRUE(shown) << again;
        EXPECT_EQ(word, "bet") << again;
        EXPECT_EQ(rowsShown, 1) << again;
        EXPECT_FALSE(chosen) << again;
    }
    EXPECT_TRUE(messages.service().recorded().empty());
}

TEST_F(PesquisaReportTest, MultiSelectReturnsOnlyTheTickedRows) {
    struct Case {
        const char* what;
        QString sql;
        std::function<void(PesquisaReportTest&, TF_PesquisaGlobal5Report&)> script;
        QStringList expected;
    };
    const std::vector<Case> cases{
        {"several rows, two ticked",
         kMulti,
         [](PesquisaReportTest& t, TF_PesquisaGlobal5Report& d) {
             t.tick(1);
             t.tick(3);
             t.tick(4);
             t.tick(4);  // ticked and cleared again
             QTest::mouseClick(d.B_OK, Qt::LeftButton);
         },
         {"11", "20"}},
        {"a double click ticks its row and ends",
         kMulti,
         [](PesquisaReportTest& t, TF_PesquisaGlobal5Report&) {
             t.tick(0);
             // A double click as the window system delivers it: press, release, double click.
             QTableView* g = t.grid();
             const QPoint gama = g->visualRect(g->model()->index(2, 2)).center();
             QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, gama);
             QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, gama);
         },
         {"10", "12"}},
        {"select all, then invert after ticking none",
         kMulti,
         [](PesquisaReportTest&, TF_PesquisaGlobal5Report& d) {
             QTest::mouseClick(d.b_SelecionarTodos, Qt::LeftButton);
             QTest::mouseClick(d.b_InverterSelecao, Qt::LeftButton);
             QTest::mouseClick(d.B_OK, Qt::LeftButton);
         },
         {}},
        {"invert, clear all, invert",
         kMulti,
         [](PesquisaReportTest& t, TF_PesquisaGlobal5Report& d) {
             t.tick(1);
             QTest::mouseClick(d.b_InverterSelecao, Qt::LeftButton);
             QTest::mouseClick(d.b_DesmarcarTodos, Qt::LeftButton);
             t.tick(1);
             QTest::mouseClick(d.b_InverterSelecao, Qt::LeftButton);
             QTest::mouseClick(d.B_OK, Qt::LeftButton);
         },
         {"10", "12", "20", "30"}},
    };
    for (const Case& c : cases) {
        bool checkColumnShown = false;
        const auto chosen = open(
            c.sql, true,
            [&](TF_PesquisaGlobal5Report& d) {
                checkColumnShown = d.pnlMultiplasSelecao->isVisible() &&
                                   grid()->model()->headerData(0, Qt::Horizontal).toString().isEmpty();
                c.script(*this, d);
            },
            1);
        for (const auto& m : messages.service().recorded()) ADD_FAILURE() << c.what << ": " << m.text.toStdString();
        ASSERT_TRUE(chosen) << c.what;
        EXPECT_EQ(*chosen, c.expected) << c.what;
        EXPECT_TRUE(checkColumnShown) << c.what;
        EXPECT_EQ(countWhere("sel <> 0"), 0) << c.what << ": a tick reached the database";
    }
}

// The selection buttons walk the rows in the grid's order, the grid's own
// sorting keeps the ticks, and the cursor comes back to its row.
TEST_F(PesquisaReportTest, SortingInTheGridKeepsTicksAndTheCursorRow) {
    QStringList afterSort;
    QString currentName;
    const auto chosen = open(
        kMulti, true,
        [&](TF_PesquisaGlobal5Report& d) {
            tick(0);             // ALFA
            goTo(grid(), 1, 2);  // beta
            clickTitle(grid(), 1);
            clickTitle(grid(), 1);  // descending
            afterSort = column(grid(), 2);
            QTest::mouseClick(d.b_InverterSelecao, Qt::LeftButton);
            currentName = grid()->currentIndex().siblingAtColumn(2).data().toString();
            QTest::mouseClick(d.B_OK, Qt::LeftButton);
        },
        2);
    EXPECT_EQ(afterSort, (QStringList{"DELTA ALFA", "ALFAIATE", "Gama", "beta", "ALFA"}));
    EXPECT_EQ(currentName, "beta");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, (QStringList{"beta", "Gama", "ALFAIATE", "DELTA ALFA"}));  // query order
}

// The order chosen by a title stays when "Ativos"/"Inativos" or a search
// fetch the rows again; a search stops on the first row in that order.
TEST_F(PesquisaReportTest, TheGridsOrderStaysThroughFlagClicksAndSearches) {
    const QString sql = "SELECT codigo AS CODIGO, nome AS NOME, ativo AS ATIVO FROM r WHERE nome IS NOT NULL";
    std::vector<QStringList> seen;
    bool indicatorKept = false;
    const auto chosen = open(sql, false, [&](TF_PesquisaGlobal5Report& d) {
        clickTitle(grid(), 0);
        clickTitle(grid(), 0);  // descending
        seen.push_back(column(grid(), 0));
        QTest::mouseClick(d.chkInativos, Qt::LeftButton);  // both
        seen.push_back(column(grid(), 0));
        QTest::mouseClick(d.chkAtivos, Qt::LeftButton);  // Inativos only
        seen.push_back(column(grid(), 0));
        QTest::mouseClick(d.chkAtivos, Qt::LeftButton);  // both again
        QTest::keyClicks(d.Word_Search, "alfa");
        QTest::keyClick(d.Word_Search, Qt::Key_Return);  // three rows: stays open
        seen.push_back(column(grid(), 0));
        const QHeaderView* header = grid()->horizontalHeader();
        indicatorKept = header->isSortIndicatorShown() && header->sortIndicatorSection() == 0 &&
                        header->sortIndicatorOrder() == Qt::DescendingOrder;
        QTest::keyClick(grid(), Qt::Key_Return);
    });
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], (QStringList{"20", "11", "10"}));
    EXPECT_EQ(seen[1], (QStringList{"30", "20", "12", "11", "10"}));
    EXPECT_EQ(seen[2], (QStringList{"30", "12"}));
    EXPECT_EQ(seen[3], (QStringList{"30", "20", "10"}));
    EXPECT_TRUE(indicatorKept);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, QStringList{"30"}) << "the cursor is on the first row in the grid's order";

    // A new call starts in its statement's own order (with the word left
    // from the last call).
    QStringList fresh;
    open(sql, false, [&](TF_PesquisaGlobal5Report&) {
        fresh = column(grid(), 0);
        QTest::keyClick(grid(), Qt::Key_Escape);
    });
    EXPECT_EQ(fresh, (QStringList{"10", "20"}));
}

TEST_F(PesquisaReportTest, TheActiveFlagFiltersTheRowsAndColoursTheInactive) {
    const QString sql = "SELECT codigo AS CODIGO, nome AS NOME, ativo AS ATIVO FROM r WHERE nome IS NOT NULL";
    struct Step {
        QCheckBox* TF_PesquisaGlobal5Report::*box;
        QStringList codes;
    };
    std::vector<QStringList> seen;
    QStringList listed;
    bool flagHidden = false;
    QColor inactiveColour, activeColour;
    open(sql, false, [&](TF_PesquisaGlobal5Report& d) {
        for (int i = 0; i < d.ComboBox1->count(); ++i) listed << d.ComboBox1->itemText(i);
        flagHidden = grid()->isColumnHidden(2);
        seen.push_back(column(grid(), 0));                 // Ativos only
        QTest::mouseClick(d.chkInativos, Qt::LeftButton);  // both
        seen.push_back(column(grid(), 0));
        inactiveColour = grid()->model()->index(2, 1).data(Qt::ForegroundRole).value<QColor>();
        activeColour = grid()->model()->index(1, 1).data(Qt::ForegroundRole).value<QColor>();
        QTest::mouseClick(d.chkAtivos, Qt::LeftButton);  // Inativos only
        seen.push_back(column(grid(), 0));
        QTest::keyClick(grid(), Qt::Key_Escape);
    });
    EXPECT_EQ(listed, (QStringList{"CODIGO", "NOME"}));
    EXPECT_TRUE(flagHidden);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (QStringList{"10", "11", "20"}));
    EXPECT_EQ(seen[1], (QStringList{"10", "11", "12", "20", "30"}));
    EXPECT_EQ(seen[2], (QStringList{"12", "30"}));
    EXPECT_EQ(inactiveColour, QColor(Qt::red));
    EXPECT_EQ(activeColour, QColor(Qt::black));
}

TEST_F(PesquisaReportTest, ClearingBothFlagsSaysSoAndLeavesTheGridAsItWas) {
    QStringList before, after, sqlBefore, sqlAfter;
    open("SELECT codigo AS CODIGO, nome AS NOME, ativo AS ATIVO FROM r", false, [&](TF_PesquisaGlobal5Report& d) {
        before = column(grid(), 0);
        sqlBefore = d.Query.sql();
        QTest::mouseClick(d.chkAtivos, Qt::LeftButton);
        after = column(grid(), 0);
        sqlAfter = d.Query.sql();
        QTest::keyClick(grid(), Qt::Key_Escape);
    });
    EXPECT_EQ(after, before);
    EXPECT_EQ(sqlAfter, sqlBefore);
    ASSERT_EQ(messages.service().recorded().size(), 1u);
    EXPECT_EQ(messages.service().recorded().front().text,
              QString::fromUtf8("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
    EXPECT_EQ(messages.service().recorded().front().icon, MessageIcon::Information);
}

// "ATIVO" anywhere in the statement, here in a comment, turns the filter on
// with the column ATIVO; a result without it fails in the database, and the
// error reaches the exception handling.
TEST_F(PesquisaReportTest, AtivoInACommentSwitchesTheFilterOnAndFailsWithoutTheColumn) {
    bool panelShown = false;
    QString lastLine;
    const auto chosen = open("SELECT codigo AS CODIGO, nome AS NOME FROM r /* somente INATIVOS? */", false,
                             [&](TF_PesquisaGlobal5Report& d) {
                                 panelShown = d.pnlAtivo->isVisible();
                                 lastLine = d.Query.sql().last();
                                 QTest::keyClick(grid(), Qt::Key_Escape);
                             });
    EXPECT_TRUE(panelShown);
    EXPECT_EQ(lastLine, " AND ATIVO = 1 ");
    EXPECT_TRUE(recorded(MessageIcon::Error, "ATIVO"));
    EXPECT_FALSE(chosen);
}

TEST_F(PesquisaReportTest, ParametersGoBackToTheirDefaultsAfterEveryUseAndOpenNeverRaises) {
    auto expectDefaults = [this](const char* after) {
        const TParametrosPesquisa& p = dlg->parametrosPesquisa;
        EXPECT_TRUE(p.Sql.isEmpty()) << after;
        EXPECT_EQ(p.ResultField.toInt(), 1) << after;
        EXPECT_EQ(p.DefaultField.toInt(), 2) << after;
        EXPECT_EQ(p.DefaultOperator.toInt(), 3) << after;
        EXPECT_TRUE(p.nomeCampoAtivo.isEmpty()) << after;
        EXPECT_EQ(p.Style, pgWordSearch) << after;
        EXPECT_FALSE(p.utilizaMultiplasSelecao) << after;
    };
    expectDefaults("creation");

    // The single-pick mode returns the current row's value of ResultField.
    const auto picked = open(
        "SELECT codigo AS CODIGO, nome AS NOME FROM r", false,
        [&](TF_PesquisaGlobal5Report&) {
            goTo(grid(), 2, 1);
            QTest::keyClick(grid(), Qt::Key_Return);
        },
        2);
    ASSERT_TRUE(picked);
    EXPECT_EQ(*picked, QStringList{"Gama"});
    expectDefaults("OK");

    const auto cancelled = open(kMulti, true, [](TF_PesquisaGlobal5Report& d) { d.close(); });
    EXPECT_FALSE(cancelled);
    expectDefaults("closing the window");

    dlg->parametrosPesquisa.Sql = "SELECT nada FROM tabela_que_nao_existe";
    dlg->parametrosPesquisa.DefaultField = 1;
    std::unique_ptr<QStringList> failed;
    EXPECT_NO_THROW(failed = dlg->Open());
    EXPECT_FALSE(failed);
    EXPECT_TRUE(recorded(MessageIcon::Error, "tabela_que_nao_existe"));
    expectDefaults("a failure");
}

TEST_F(PesquisaReportTest, AStatementWithMoreThanTenColumnsShowsThemAll) {
    QString sql = "SELECT codigo AS C1";
    for (int i = 2; i <= 12; ++i) sql += QString(", codigo + %1 AS C%1").arg(i);
    sql += " FROM r";
    int shown = 0;
    open(sql, false, [&](TF_PesquisaGlobal5Report&) {
        for (int c = 0; c < grid()->model()->columnCount(); ++c) shown += grid()->isColumnHidden(c) ? 0 : 1;
        QTest::keyClick(grid(), Qt::Key_Escape);
    });
    EXPECT_EQ(shown, 12);
}

}  // namespace
