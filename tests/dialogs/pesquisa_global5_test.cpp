// The global search dialog driven with real keys and clicks over a SQLite
// table: what a search finds and returns, what ends with Null, ROWID as a
// hidden key, literal quotes, filter and order kept together, and what one
// call leaves for the next.
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "dialog_support.h"
#include "platform/forms/message_service.h"
#include "search/C_PesquisaGlobal5.h"

using alvor::data::Variant;
using alvor::data::VarType;
using namespace dialog_testing;

namespace {

const QString kSql = QString::fromUtf8("SELECT codigo AS \"Código\", obs AS \"Observação\" FROM r");

class PesquisaTest : public SqliteTest {
protected:
    void SetUp() override {
        SqliteTest::SetUp();
        exec("PRAGMA case_sensitive_like = ON");  // as the ERP database compares
        exec("create table r (codigo integer, obs text)");
        exec(
            "insert into r values (10, 'ALFA'), (11, 'beta'), (12, 'Gama'), (20, 'O''Neil'),"
            " (21, 'DELTA'), (30, 'alfa dois')");
        dlg = std::make_unique<TF_PesquisaGlobal5>();
    }

    // Opens the dialog and runs `script` on it once it is shown.
    Variant open(std::function<void(TF_PesquisaGlobal5&)> script, const QString& sql = kSql, int resultField = 1,
                 int defaultField = 1, int defaultOperator = 1, pgStyle style = pgWordSearch,
                 const QString& orderField = {}) {
        whenModal([this, script](QDialog*) { script(*dlg); });
        return dlg->Open(sql, resultField, defaultField, defaultOperator, style, orderField);
    }

    QString cell(int row, int column) const { return dlg->DBGrid1->model()->index(row, column).data().toString(); }
    int rows() const { return dlg->DBGrid1->model()->rowCount(); }
    void search(const QString& word) {
        dlg->Word_Search->clear();
        QTest::keyClicks(dlg->Word_Search, word);
        QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
    }
    void clickTitle(int column) {
        QHeaderView* header = dlg->DBGrid1->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2));
    }

    alvor::forms::ScriptedMessages messages;
    std::unique_ptr<TF_PesquisaGlobal5> dlg;
};

TEST_F(PesquisaTest, ASearchFindingOneRowReturnsItAtOnce) {
    const Variant picked = open([this](TF_PesquisaGlobal5&) { search("12"); });
    EXPECT_EQ(picked.toInt(), 12);
    EXPECT_FALSE(picked.isString());  // the column's own type
    EXPECT_FALSE(dlg->isVisible());
    // The statement keeps its wrapped layout with the filter after its marker.
    const QStringList expected{"SELECT * FROM (",
                               kSql,
                               ")",
                               "/* Clausula WHERE */",
                               QString::fromUtf8("WHERE Upper(\"Código\") LIKE '12%' "),
                               "/* Clausula ORDER BY */"};
    EXPECT_EQ(dlg->Query.sql(), expected);
    EXPECT_FALSE(dlg->Query.active());
    EXPECT_TRUE(messages.service().recorded().empty());
}

TEST_F(PesquisaTest, ASearchFindingSeveralRowsStaysOpenOnTheFirstWithoutAMessage) {
    int rowsSeen = -1, currentRow = -1;
    bool stillOpen = false, gridFocused = false;
    const Variant picked = open([&](TF_PesquisaGlobal5& d) {
        QTest::keyClick(d.DBGrid1, Qt::Key_Down);  // away from the first row before searching
        d.Word_Search->setFocus();
        search("1");
        stillOpen = d.isVisible();
        rowsSeen = rows();
        currentRow = d.DBGrid1->currentIndex().row();
        gridFocused = d.focusWidget() == d.DBGrid1;
        QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(rowsSeen, 3);
    EXPECT_EQ(currentRow, 0);
    EXPECT_TRUE(gridFocused);
    EXPECT_TRUE(messages.service().recorded().empty());
    EXPECT_TRUE(picked.isNull());
}

TEST_F(PesquisaTest, ASearchFindingNothingLeavesAnEmptyGridAndOkReturnsNull) {
    int rowsSeen = -1;
    const Variant picked = open([&](TF_PesquisaGlobal5& d) {
        search("99");
        rowsSeen = rows();
        QTest::mouseClick(d.B_OK, Qt::LeftButton);
    });
    EXPECT_EQ(rowsSeen, 0);
    EXPECT_TRUE(picked.isNull());
}

TEST_F(PesquisaTest, EveryWayOutButOkReturnsNullWhateverRowIsCurrent) {
    const std::vector<std::pair<const char*, std::function<void(TF_PesquisaGlobal5&)>>> exits{
        {"Cancela button", [](TF_PesquisaGlobal5& d) { QTest::mouseClick(d.B_Cancela, Qt::LeftButton); }},
        {"Esc in the grid", [](TF_PesquisaGlobal5& d) { QTest::keyClick(d.DBGrid1, Qt::Key_Escape); }},
        {"Esc in the word box", [](TF_PesquisaGlobal5& d) { QTest::keyClick(d.Word_Search, Qt::Key_Escape); }},
        {"closing the window", [](TF_PesquisaGlobal5& d) { d.close(); }},
    };
    for (const auto& [how, leave] : exits) {
        const Variant picked = open([&](TF_PesquisaGlobal5& d) {
            QTest::keyClick(d.DBGrid1, Qt::Key_Down);
            QTest::keyClick(d.DBGrid1, Qt::Key_Down);
            leave(d);
        });
        EXPECT_TRUE(picked.isNull()) << how;
    }
    // Whereas Enter in the grid picks the current row.
    const Variant picked = open([](TF_PesquisaGlobal5& d) {
        QTest::keyClick(d.DBGrid1, Qt::Key_Down);
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(picked.toInt(), 11);
}

TEST_F(PesquisaTest, ARowidColumnIsHiddenAndLeftOutOfTheListButCountsAndCanBeReturned) {
    const QString sql =
        QString::fromUtf8("SELECT rowid AS \"ROWID\", codigo AS \"Código\", obs AS \"Observação\" FROM r");
    QStringList columns;
    QString chosen;
    bool rowidHidden = false, codigoHidden = true;
    const Variant picked = open(
        [&](TF_PesquisaGlobal5& d) {
            for (int i = 0; i < d.ComboBox1->count(); ++i) columns << d.ComboBox1->itemText(i);
            chosen = d.ComboBox1->currentText();
            rowidHidden = d.DBGrid1->isColumnHidden(0);
            codigoHidden = d.DBGrid1->isColumnHidden(1);
            search("DEL");
        },
        sql, /*resultField*/ 1, /*defaultField*/ 3, /*defaultOperator*/ 1);
    EXPECT_EQ(columns, (QStringList{QString::fromUtf8("Código"), QString::fromUtf8("Observação")}));
    EXPECT_EQ(chosen, QString::fromUtf8("Observação"));
    EXPECT_TRUE(rowidHidden);
    EXPECT_FALSE(codigoHidden);
    EXPECT_EQ(picked.toInt(), 5);  // DELTA is the fifth row inserted
}

TEST_F(PesquisaTest, AQuoteInTheWordIsSearchedLiterally) {
    const Variant picked = open(
        [](TF_PesquisaGlobal5& d) {
            d.RadioIdentico->setChecked(true);
            d.Word_Search->setText("O'Ne");
            QTest::keyClick(d.Word_Search, Qt::Key_F3);
        },
        kSql, 1, 2, /*Contendo*/ 3);
    EXPECT_EQ(picked.toInt(), 20);
}

TEST_F(PesquisaTest, TheFilterAndTheOrderKeepEachOther) {
    QStringList afterTitle, afterSearch;
    open([&](TF_PesquisaGlobal5& d) {
        d.ComboBox1->setCurrentIndex(1);  // Observação
        d.RadioIdentico->setChecked(true);
        d.ComboBox2->setCurrentIndex(2);  // Contendo
        search("a");                      // a lower-case a: beta, Gama, alfa dois
        clickTitle(1);
        for (int r = 0; r < rows(); ++r) afterTitle << cell(r, 1);
        search("l");
        for (int r = 0; r < rows(); ++r) afterSearch << cell(r, 1);
        QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
    });
    EXPECT_EQ(afterTitle, (QStringList{"Gama", "alfa dois", "beta"}));
    EXPECT_EQ(afterSearch, (QStringList{"O'Neil", "alfa dois"}));
}

TEST_F(PesquisaTest, OrderFieldGivesTheFirstOrderAndATitleClickReplacesIt) {
    QStringList first, afterTitle;
    open(
        [&](TF_PesquisaGlobal5& d) {
            for (int r = 0; r < rows(); ++r) first << cell(r, 0);
            clickTitle(0);
            for (int r = 0; r < rows(); ++r) afterTitle << cell(r, 0);
            QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
        },
        kSql, 1, 1, 1, pgSingle, QString::fromUtf8("  Observação "));
    EXPECT_EQ(first, (QStringList{"10", "21", "12", "20", "30", "11"}));
    EXPECT_EQ(afterTitle, (QStringList{"10", "11", "12", "20", "21", "30"}));
}

TEST_F(PesquisaTest, TheWordAndCaseModeCarryOverSelectedWhileTheStatementStartsUnfiltered) {
    open([](TF_PesquisaGlobal5& d) {
        d.RadioMinuscula->setChecked(true);
        QTest::keyClicks(d.Word_Search, "xyz");
        QTest::keyClick(d.Word_Search, Qt::Key_F3);
        QTest::keyClick(d.Word_Search, Qt::Key_Escape);
    });
    QString word, selected;
    bool lowerKept = false, wordFocused = false;
    int rowsSeen = -1;
    open([&](TF_PesquisaGlobal5& d) {
        word = d.Word_Search->text();
        selected = d.Word_Search->selectedText();
        lowerKept = d.RadioMinuscula->isChecked();
        wordFocused = d.focusWidget() == d.Word_Search;
        rowsSeen = rows();
        QTest::keyClicks(d.Word_Search, "30");  // typing replaces the selected word
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
    });
    EXPECT_EQ(word, "xyz");
    EXPECT_EQ(selected, "xyz");
    EXPECT_TRUE(lowerKept);
    EXPECT_TRUE(wordFocused);
    EXPECT_EQ(rowsSeen, 6);
    EXPECT_EQ(dlg->Query.sql().at(4), QString::fromUtf8("WHERE Lower(\"Código\") LIKE '30%' "));
}

// The word changes case as the database changes the column's, accented
// letters included.
TEST_F(PesquisaTest, CaseModesChangeEveryLetterOfTheWord) {
    struct Case {
        QRadioButton* TF_PesquisaGlobal5::*mode;
        QString filter;
    };
    const std::vector<Case> cases{
        {&TF_PesquisaGlobal5::RadioMaiuscula, QString::fromUtf8("WHERE Upper(\"Observação\") LIKE 'ÁGUA É%' ")},
        {&TF_PesquisaGlobal5::RadioMinuscula, QString::fromUtf8("WHERE Lower(\"Observação\") LIKE 'água é%' ")},
        {&TF_PesquisaGlobal5::RadioIdentico, QString::fromUtf8("WHERE \"Observação\" LIKE 'ÁgUA é%' ")},
    };
    for (const Case& c : cases) {
        open(
            [&](TF_PesquisaGlobal5& d) {
                (d.*c.mode)->setChecked(true);
                d.Word_Search->clear();
                typeText(d.Word_Search, QString::fromUtf8("ÁgUA é"));
                QTest::keyClick(d.Word_Search, Qt::Key_Return);
                QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
            },
            kSql, 1, 2, 1);
        EXPECT_EQ(dlg->Query.sql().at(4), c.filter);
    }
}

TEST(Predicado, WritesTheTrimmedValueAsAQuotedLiteral) {
    const std::vector<std::array<QString, 3>> cases{
        {"Iniciado", "  ab \t", "LIKE 'ab%' "},
        {"Finalizado", "ab", "LIKE '%ab' "},
        {"Contendo", "o'n", "LIKE '%o''n%' "},
        {"=", " x ", "= 'x' "},
        {"<>", "", "<> '' "},
        {">=", "1' OR '1'='1", ">= '1'' OR ''1''=''1' "},
    };
    for (const auto& [op, value, predicate] : cases)
        EXPECT_EQ(TF_PesquisaGlobal5::Predicado(op, value), predicate) << op.toStdString();
}

// The search only needs zero, one or more rows: it must not read the result
// through. Row 500 of this statement fails when the database reaches it.
TEST_F(PesquisaTest, CountingStopsAtTheSecondRow) {
    const QString sql =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
        "SELECT i AS \"N\", CASE WHEN i = 500 THEN abs(-9223372036854775808) ELSE i END AS \"V\" FROM n";
    int rowsSeen = 0;
    bool open_ = false;
    open(
        [&](TF_PesquisaGlobal5& d) {
            d.Word_Search->clear();
            QTest::keyClick(d.Word_Search, Qt::Key_F3);  // empty word: every row matches
            open_ = d.isVisible();
            rowsSeen = rows();
            QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
        },
        sql, 1, 1, /*Contendo*/ 3);
    EXPECT_TRUE(open_);
    EXPECT_GT(rowsSeen, 1);
    EXPECT_LT(rowsSeen, 500);
    EXPECT_TRUE(messages.service().recorded().empty());
}

}  // namespace
