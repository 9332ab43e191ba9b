// `alvor statement` end to end on the hand-made database: the built program
// writes the statements' rows as CSV, prints the layout to PDF, and reports a
// refused run with the dialog's message on standard error and a failure code.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include "../report/pdf_tools.h"
#include "statement_fixture.h"
#include "xlsx_reader.h"

using alvor::report::testing::pdfInfo;
using alvor::report::testing::pdfText;

namespace {

struct ProgramRun {
    int exitCode = -1;
    QString out, err;
};

class StatementCommand : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = QDir(dir_.path()).filePath("statements.db");
        writeHandMadeDatabase(path_);
    }

    ProgramRun alvor(QStringList args) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", dir_.path());  // keeps Qt's own notices off stderr
        process.setProcessEnvironment(env);
        args.prepend(path_);
        args.prepend("statement");
        process.start(ALVOR_BINARY, args);
        process.waitForFinished(60000);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QTemporaryDir dir_;
    QString path_;
};

TEST_F(StatementCommand, WritesEachLayoutsRowsAsCsv) {
    const ProgramRun sintetico =
        alvor({"--layout", "sintetico", "--from", "01/03/2025", "--to", "31/03/2025", "--csv", "-"});
    ASSERT_EQ(sintetico.exitCode, 0) << sintetico.err.toStdString();
    const QStringList lines = sintetico.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0].split(',').size(), 18);
    EXPECT_TRUE(
        lines[1].startsWith("100,03/03/2025 08:15:00,03/03/2025,3,Transportes Rápidos,7 - JOAO MOTORISTA,"
                            "ABC1D23,3,1420,05/03/2025,ANA,BRUNO,315,250,"))
        << lines[1].toStdString();

    const ProgramRun analitico =
        alvor({"--layout", "analitico", "--from", "01/03/2025", "--to", "31/03/2025", "--company", "2", "--csv", "-"});
    ASSERT_EQ(analitico.exitCode, 0) << analitico.err.toStdString();
    const QStringList rows = analitico.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 3);  // trip 200's two invoices; trip 100's re-invoiced one is company 1's
    EXPECT_EQ(rows[0].split(',').size(), 58);
}

TEST_F(StatementCommand, RefusedRunPrintsTheMessageAndFails) {
    const ProgramRun run = alvor({"--layout", "analitico", "--from", "01/03/2025", "--to", "31/03/2025", "--date-kind",
                                  "F", "--romaneio", "400", "--csv", "-"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.err, "Romaneio (400) não cadastrado no periodo!\n");
    EXPECT_TRUE(run.out.isEmpty());
}

TEST_F(StatementCommand, PrintsTheLayoutToPdf) {
    const QString pdf = QDir(dir_.path()).filePath("sintetico.pdf");
    const ProgramRun run = alvor({"--layout", "sintetico", "--from", "01/03/2025", "--to", "31/03/2025", "--pdf", pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
}

TEST_F(StatementCommand, WritesTheRowsAsAWorkbookWithoutQuestions) {
    const QString xlsx = QDir(dir_.path()).filePath("sintetico.xlsx");
    const ProgramRun run =
        alvor({"--layout", "sintetico", "--from", "01/03/2025", "--to", "31/03/2025", "--xlsx", xlsx});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    const auto book = xlsx_testing::readWorkbook(xlsx);
    ASSERT_EQ(book.sheetNames(), QStringList{QString::fromUtf8("Relatório")});
    const auto& sheet = book.sheets[0];
    ASSERT_EQ(sheet.rows.size(), 5u);  // the header and the four trips, as in the CSV
    EXPECT_EQ(sheet.rows[0].size(), 18u);
    EXPECT_EQ(sheet.at(1, 0).value, 100);
    EXPECT_EQ(sheet.at(1, 1).value, "2025-03-03T08:15:00");
    EXPECT_EQ(sheet.at(1, 1).format, 22);
    EXPECT_EQ(sheet.at(1, 2).value, "2025-03-03T00:00:00");
    EXPECT_EQ(sheet.at(1, 2).format, 14);
    EXPECT_EQ(sheet.at(1, 4).value, QString::fromUtf8("Transportes Rápidos"));

    const ProgramRun refused = alvor({"--layout", "sintetico", "--from", "01/03/2025", "--to", "31/03/2025", "--xlsx",
                                      QDir(dir_.path()).filePath("nao/existe.xlsx")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QString::fromUtf8("não existe"))) << refused.err.toStdString();
}

// The printed statement carries its trips as an outline that opens with the
// document, each at the page its trip starts on, and says in its properties
// whose statement of what it is.
TEST_F(StatementCommand, PdfHasAnOutlineEntryPerTripAndTheRunsIdentity) {
    const QString pdf = QDir(dir_.path()).filePath("analitico.pdf");
    const QStringList period{"--from", "01/03/2025", "--to", "31/03/2025"};
    const ProgramRun run = alvor(QStringList{"--layout", "analitico"} + period + QStringList{"--pdf", pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const ProgramRun csv = alvor(QStringList{"--layout", "analitico"} + period + QStringList{"--csv", "-"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();

    // The trips in the order the statement prints them.
    QStringList lines = csv.out.split('\n', Qt::SkipEmptyParts);
    const qsizetype tripColumn = lines.takeFirst().split(',').indexOf("SEQUENCIAL_ROMANEIO");
    ASSERT_GE(tripColumn, 0);
    QStringList trips;
    for (const QString& line : lines)
        if (const QString trip = line.split(',').value(tripColumn); trips.isEmpty() || trips.last() != trip)
            trips << trip;
    ASSERT_GE(trips.size(), 2);

    QProcess qpdf;
    qpdf.start("qpdf", {"--json", pdf});
    ASSERT_TRUE(qpdf.waitForFinished(60000));
    const QJsonArray outlines = QJsonDocument::fromJson(qpdf.readAllStandardOutput()).object()["outlines"].toArray();
    ASSERT_EQ(outlines.size(), trips.size());
    for (qsizetype index = 0; index < trips.size(); ++index) {
        const QJsonObject entry = outlines[index].toObject();
        EXPECT_EQ(entry["title"].toString(), "Romaneio " + trips[index]);
        const int page = entry["destpageposfrom1"].toInt();
        const QString text = alvor::report::testing::pdfPagesText(pdf, page, page);
        EXPECT_TRUE(text.contains(QRegularExpression("Romaneio:\\s+" + trips[index] + "\\b"))) << text.toStdString();
    }
    QProcess catalog;
    catalog.start("qpdf", {"--show-object=1", pdf});
    ASSERT_TRUE(catalog.waitForFinished(60000));
    EXPECT_TRUE(catalog.readAllStandardOutput().contains("/PageMode /UseOutlines"));

    const QString user = QRegularExpression("Usuário:\\s+(\\S+)").match(pdfText(pdf)).captured(1);
    ASSERT_FALSE(user.isEmpty());
    const QString info = pdfInfo(pdf);
    SCOPED_TRACE(info.toStdString());
    EXPECT_TRUE(info.contains(
        QRegularExpression(QString::fromUtf8("Title:\\s+Demonstrativo Fechamento de Viagem \\(Analítico\\)\\n"))));
    EXPECT_TRUE(info.contains(QRegularExpression("Author:\\s+" + user + "\\n")));
    EXPECT_TRUE(info.contains(QString::fromUtf8("Empresa: <Todas>; Emissão: 01/03/2025 à 31/03/2025\n")));
    EXPECT_TRUE(info.contains(QRegularExpression("Producer:\\s+ALVOR\\n")));
    EXPECT_TRUE(info.contains(QRegularExpression("CreationDate:\\s+\\S+")));

    // The closing-date period of one company, in the synthetic layout: no trip groups, no outline.
    const QString synthetic = QDir(dir_.path()).filePath("sintetico.pdf");
    ASSERT_EQ(alvor(QStringList{"--layout", "sintetico", "--company", "2", "--date-kind", "F"} + period +
                    QStringList{"--pdf", synthetic})
                  .exitCode,
              0);
    EXPECT_TRUE(pdfInfo(synthetic).contains(QRegularExpression(
        QString::fromUtf8("Subject:\\s+Empresa: 2 - Distribuidora Sul; Fechamento: 01/03/2025 à 31/03/2025\n"))))
        << pdfInfo(synthetic).toStdString();
}

// A run without rows still names, in the page header and footer, the
// company, the period, the packing lists and the user it was asked for, with
// zero totals.
TEST_F(StatementCommand, AStatementWithoutRowsStillShowsWhatWasAskedFor) {
    for (const QString layout : {"sintetico", "analitico"}) {
        const QString pdf = QDir(dir_.path()).filePath(layout + "-vazio.pdf");
        const ProgramRun run =
            alvor({"--layout", layout, "--from", "01/04/2025", "--to", "30/04/2025", "--company", "2", "--pdf", pdf});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QString text = pdfText(pdf);
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(text.contains("2 - Distribuidora Sul"));
        EXPECT_TRUE(text.contains("01/04/2025 à 30/04/2025"));
        EXPECT_TRUE(text.contains("<Todos>"));
        EXPECT_TRUE(text.contains(QRegularExpression("Usuário:\\s+\\S+")));
        EXPECT_TRUE(text.contains(QRegularExpression("TOTAL\\s+0,00")));
    }
}

// The real printer path: the statement printed on the CUPS queue that writes
// PDF files (set up by scripts/cups_queue.sh) comes back as the statement.
TEST_F(StatementCommand, PrintsOnACupsQueue) {
    const QString queue = "ALVOR_PDF";
    if (!QPrinterInfo::availablePrinterNames().contains(queue))
        GTEST_SKIP() << "no CUPS queue " << queue.toStdString() << ": run scripts/cups_queue.sh as root";
    // Other tests print on the same queue: this job's file is a new one
    // named after the statement.
    QDir out("/var/spool/cups-pdf/" + queue);
    const QStringList before = out.entryList({"*.pdf"}, QDir::Files);

    const ProgramRun run =
        alvor({"--layout", "sintetico", "--from", "01/03/2025", "--to", "31/03/2025", "--print", queue});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The queue writes the file once the job has gone through the filters.
    QString pdf;
    for (int attempt = 0; attempt < 600 && pdf.isEmpty(); ++attempt) {
        QProcess jobs;
        jobs.start("lpstat", {"-o", queue});
        jobs.waitForFinished();
        QStringList files;
        for (const QString& name : out.entryList({"*Demonstrativo_Fechamento*.pdf"}, QDir::Files))
            if (!before.contains(name)) files << name;
        if (!files.isEmpty() && jobs.readAllStandardOutput().trimmed().isEmpty()) pdf = out.filePath(files.first());
        else QThread::msleep(100);
    }
    ASSERT_FALSE(pdf.isEmpty()) << "the queue wrote no PDF";
    const QString text = pdfText(pdf);
    SCOPED_TRACE(text.toStdString());
    EXPECT_TRUE(text.contains(QString::fromUtf8("Demonstrativo Fechamento de Viagem (Sintético)")));
    EXPECT_TRUE(
        text.contains(QRegularExpression("100\\s+03/03/2025\\s+03/03/2025.*ABC1D23\\s+250,00\\s+3\\s+1.420,00")));
    // Each trip's freight once: 250 + 100 + 75.
    EXPECT_TRUE(text.contains(QRegularExpression("TOTAL\\s+425,00\\s+7\\s+2.100,00\\s+500,00")));
    EXPECT_TRUE(pdfInfo(pdf).contains(QRegularExpression("Page size:\\s+(842 x 595|595 x 842) pts \\(A4\\)")));
    QFile::remove(pdf);
}

}  // namespace
