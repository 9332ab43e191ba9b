// Export operations of the report dialog base, each file read back with a
// real reader (openpyxl for workbooks, poppler for PDF): the questions and
// messages with their exact texts, replacing or keeping an existing file,
// and opening a workbook through the desktop, the spreadsheet program or
// neither.
#include <QDesktopServices>
#include <QFileInfo>
#include <QTest>
#include <QUrl>
#include <cmath>

#include "../report/pdf_tools.h"
#include "export_fixture.h"
#include "framework/C_Print_Form5.h"
#include "name_report.h"
#include "platform/forms/message_service.h"
#include "platform/forms/screen_cursor.h"
#include "platform/report/report.h"
#include "xlsx_reader.h"

using alvor::forms::MessageButton;
using alvor::forms::MessageButtons;
using alvor::forms::MessageIcon;
using alvor::forms::RecordedMessage;
using namespace export_testing;
using xlsx_testing::readWorkbook;

namespace {

const QString kConcluido = QString::fromUtf8(".:: Processo Concluído ::.");
const QString kPergunta = QString::fromUtf8("Exportação concluída! \nDeseja visualizar a planilha?");
const QString kErroGerar =
    QString::fromUtf8("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.");
const QString kSobrescrever =
    QString::fromUtf8("O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?");
const QString kSucesso = QString::fromUtf8("Relatório exportado com sucesso");
const QString kAdvertencia = QString::fromUtf8(".:: Advertência ::.");
const QString kSemPrograma = QString::fromUtf8(
    "Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\nVerifique se algum destes softwares estão "
    "instalado!");

// Stands in for the desktop's own application for files: records what it was
// asked to open.
class DesktopFileHandler : public QObject {
    Q_OBJECT
public:
    DesktopFileHandler() { QDesktopServices::setUrlHandler("file", this, "open"); }
    ~DesktopFileHandler() override { QDesktopServices::unsetUrlHandler("file"); }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// PATH for the length of a test: only a folder of our own, where a test may
// put a program standing in for the office suite's spreadsheet (it writes its
// arguments beside itself), so neither a desktop opener nor a real office
// suite is found.
class ProgramsOnPath {
public:
    ProgramsOnPath() : saved_(qgetenv("PATH")) { qputenv("PATH", QFile::encodeName(bin_.path())); }
    ~ProgramsOnPath() { qputenv("PATH", saved_); }
    void addSpreadsheetProgram(const QString& name) {
        QFile script(bin_.filePath(name));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
    }
    // The arguments the program was started with (waits for it to run).
    QStringList arguments(const QString& name) {
        const QString file = bin_.filePath(name + ".args");
        if (!QTest::qWaitFor([&] { return QFileInfo(file).size() > 0; }, 10000))
            ADD_FAILURE() << qPrintable(name) << " was not started";
        QFile args(file);
        if (!args.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private:
    QByteArray saved_;
    QTemporaryDir bin_;
};

class PrintForm5ExportTest : public ExportTest {
protected:
    std::vector<RecordedMessage> boxes() const {
        std::vector<RecordedMessage> out;
        for (const auto& m : messages.service().recorded())
            if (m.kind == RecordedMessage::Kind::MessageBox) out.push_back(m);
        return out;
    }
    void expectOnly(const QString& title, const QString& text, MessageIcon icon, MessageButtons buttons) {
        const auto shown = boxes();
        ASSERT_EQ(shown.size(), 1u);
        if (!title.isEmpty()) {
            EXPECT_EQ(shown[0].title, title);
        }
        EXPECT_EQ(shown[0].text, text);
        EXPECT_EQ(shown[0].icon, icon);
        EXPECT_EQ(shown[0].buttons, buttons);
    }

    mutable alvor::forms::ScriptedMessages messages;
    TF_Print_Form5 form;
};

// ---------------------------------------------------------------------------
// exportar_excel2

TEST_F(PrintForm5ExportTest, Excel2ReplacesTheFileAsksAndOpensItOnYes) {
    const QString target = path("lista.xlsx");
    writeFile(target, "older");
    DesktopFileHandler desktop;
    messages.service().queueAnswer(MessageButton::Yes);
    auto query = sample();
    form.exportar_excel2(*query, target);

    expectOnly(kConcluido, kPergunta, MessageIcon::Confirmation, MessageButton::Yes | MessageButton::No);
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(target));
    const auto book = readWorkbook(target);
    EXPECT_EQ(book.sheetNames(), QStringList{QString::fromUtf8("Relatório")});
    EXPECT_EQ(book.sheets[0].at(1, 3).value, "00123");
    EXPECT_EQ(filesBeside(), QStringList{"lista.xlsx"});
}

TEST_F(PrintForm5ExportTest, Excel2OnNoOpensNothingAndASecondExportGivesTheSameWorkbook) {
    DesktopFileHandler desktop;
    auto query = sample();
    messages.service().queueAnswer(MessageButton::No);
    form.exportar_excel2(*query, path("um.xlsx"));
    messages.service().queueAnswer(MessageButton::No);
    form.exportar_excel2(*query, path("dois.xlsx"));
    EXPECT_TRUE(desktop.opened.isEmpty());

    const auto first = readWorkbook(path("um.xlsx"));
    const auto second = readWorkbook(path("dois.xlsx"));
    ASSERT_EQ(second.sheets.size(), 1u);
    EXPECT_EQ(second.sheetNames(), first.sheetNames());
    ASSERT_EQ(second.sheets[0].rows.size(), first.sheets[0].rows.size());
    for (size_t r = 0; r < first.sheets[0].rows.size(); ++r)
        for (size_t c = 0; c < first.sheets[0].rows[r].size(); ++c) {
            EXPECT_EQ(second.sheets[0].at(r, c).value, first.sheets[0].at(r, c).value);
            EXPECT_EQ(second.sheets[0].at(r, c).format, first.sheets[0].at(r, c).format);
        }
}

TEST_F(PrintForm5ExportTest, Excel2FailuresEndInTheOneMessageAndKeepTheOldFile) {
    const QString target = path("lista.xlsx");
    writeFile(target, "older");
    auto closed = std::make_unique<alvor::data::Query>("Data_Base");
    closed->setSql(kSampleSql);
    auto open = sample();
    struct Case {
        const char* what;
        alvor::data::Query& query;
        QString path;
    } cases[] = {
        {"closed query", *closed, target},
        {"folder missing", *open, path("nao/existe.xlsx")},
        {"a folder as the path", *open, dir.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.service().clearRecord();
        form.exportar_excel2(c.query, c.path);
        expectOnly({}, kErroGerar, MessageIcon::Information, MessageButton::Ok);
        EXPECT_EQ(contents(target), "older");
        EXPECT_EQ(filesBeside(), QStringList{"lista.xlsx"});
    }
}

// ---------------------------------------------------------------------------
// AbrirPlanilha

TEST_F(PrintForm5ExportTest, OpeningFallsBackToTheSpreadsheetProgramThenWarns) {
    const QString target = path("lista.xlsx");
    writeFile(target, "workbook");
    {
        ProgramsOnPath programs;
        programs.addSpreadsheetProgram("localc");
        form.AbrirPlanilha(target);
        EXPECT_EQ(programs.arguments("localc"), QStringList{target});
        EXPECT_TRUE(boxes().empty());
    }
    {
        ProgramsOnPath programs;
        programs.addSpreadsheetProgram("libreoffice");
        form.AbrirPlanilha(target);
        EXPECT_EQ(programs.arguments("libreoffice"), QStringList({"--calc", target}));
    }
    {
        ProgramsOnPath nothing;
        form.AbrirPlanilha(target);
        expectOnly(kAdvertencia, kSemPrograma, MessageIcon::Warning, MessageButton::Ok);
    }
    EXPECT_EQ(contents(target), "workbook");
}

// ---------------------------------------------------------------------------
// exportar_excel

TEST_F(PrintForm5ExportTest, ExcelTypesValuesByTheirTextAndSizesColumns) {
    auto query = sample();
    form.exportar_excel(*query, path("auto.xlsx"), 0);
    expectOnly({}, kSucesso, MessageIcon::Information, MessageButton::Ok);
    EXPECT_EQ(alvor::forms::ScreenCursor::current(), Qt::ArrowCursor);

    const auto book = readWorkbook(path("auto.xlsx"));
    ASSERT_EQ(book.sheetNames(), QStringList{"Planilha1"});
    const auto& sheet = book.sheets[0];
    ASSERT_EQ(sheet.rows.size(), 4u);
    EXPECT_EQ(sheet.at(0, 1).value, "Valor Total");
    EXPECT_EQ(sheet.at(1, 3).type, "n");  // "00123" reads as a number
    EXPECT_EQ(sheet.at(1, 3).value, 123);
    EXPECT_EQ(sheet.at(3, 3).value, 12.5);  // "12,5" in the Portuguese locale
    EXPECT_EQ(sheet.at(1, 2).type, "s");
    EXPECT_EQ(sheet.at(1, 4).type, "d");
    EXPECT_EQ(sheet.at(1, 4).value, "2026-10-05T00:00:00");
    EXPECT_EQ(sheet.at(1, 5).value, "2026-10-05T14:30:00");
    for (int column = 1; column < 8; ++column) EXPECT_TRUE(sheet.at(2, column).empty()) << column;
    // Heading "Valor Total" (11 + 3); "Açougue Central" (15 + 5); "MOMENTO"
    // fits the default width but its value "05/10/2026 14:30:00" (19 + 5) does not.
    // (The file stores a width with the cell padding added: 14 as 14.71.)
    EXPECT_EQ(std::floor(sheet.widths["B"].toDouble()), 14);
    EXPECT_EQ(std::floor(sheet.widths["C"].toDouble()), 20);
    EXPECT_EQ(std::floor(sheet.widths["F"].toDouble()), 24);
    EXPECT_FALSE(sheet.widths.contains("A"));
}

TEST_F(PrintForm5ExportTest, ExcelWritesTheFirstColumnsAndLeavesAnEmptyQueryEmpty) {
    auto query = sample();
    form.exportar_excel(*query, path("duas.xlsx"), 2);
    EXPECT_EQ(readWorkbook(path("duas.xlsx")).sheets[0].rows[0].size(), 2u);

    auto empty = sample("SELECT * FROM (" + QString(kSampleSql).replace("ORDER BY 1", "") + ") WHERE ORDEM > 3");
    form.exportar_excel(*empty, path("vazia.xlsx"), 0);
    const auto book = readWorkbook(path("vazia.xlsx"));
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_TRUE(book.sheets[0].empty());
}

TEST_F(PrintForm5ExportTest, ExcelAsksBeforeReplacingAndFailuresReachTheHandlerWithTheCursorBack) {
    const QString target = path("lista.xlsx");
    writeFile(target, "older");
    auto query = sample();
    messages.service().queueAnswer(MessageButton::No);
    form.exportar_excel(*query, target, 0);
    expectOnly({}, kSobrescrever, MessageIcon::Warning, MessageButton::Yes | MessageButton::No);
    EXPECT_EQ(contents(target), "older");

    messages.service().clearRecord();
    messages.service().queueAnswer(MessageButton::Yes);
    form.exportar_excel(*query, target, 0);
    EXPECT_EQ(boxes().size(), 2u);
    EXPECT_EQ(readWorkbook(target).sheets[0].at(1, 2).value, QString::fromUtf8("Açougue Central"));

    // A row that fails while the rows are read: the third divides by zero.
    auto failing = sample("SELECT LEVEL N, 6 / (3 - LEVEL) QUOCIENTE FROM DUAL CONNECT BY LEVEL <= 4");
    messages.service().queueAnswer(MessageButton::Yes);
    EXPECT_THROW(form.exportar_excel(*failing, target, 0), std::runtime_error);
    EXPECT_EQ(alvor::forms::ScreenCursor::current(), Qt::ArrowCursor);
    EXPECT_EQ(readWorkbook(target).sheets[0].at(1, 2).value, QString::fromUtf8("Açougue Central"));
    EXPECT_EQ(filesBeside(), QStringList{"lista.xlsx"});
}

// ---------------------------------------------------------------------------
// exportar_pdf

TEST_F(PrintForm5ExportTest, PdfAsksBeforeReplacingAndTheReportKeepsTheFileDevice) {
    auto query = sample();
    NameReport lista(*query);
    const QString target = path("lista.pdf");
    writeFile(target, "older");

    messages.service().queueAnswer(MessageButton::No);
    form.exportar_pdf(lista.report, target);
    expectOnly({}, kSobrescrever, MessageIcon::Warning, MessageButton::Yes | MessageButton::No);
    EXPECT_EQ(contents(target), "older");

    messages.service().clearRecord();
    messages.service().queueAnswer(MessageButton::Yes);
    form.exportar_pdf(lista.report, target);
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[1].text, kSucesso);
    EXPECT_EQ(boxes()[1].icon, MessageIcon::Information);
    const QString text = alvor::report::testing::pdfText(target);
    EXPECT_TRUE(text.contains("Lista de clientes")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Açougue Central"))) << text.toStdString();
    EXPECT_EQ(lista.report.deviceType, "PDFFile");
    EXPECT_EQ(lista.report.textFileName, target);
    EXPECT_FALSE(lista.report.showPrintDialog);
    EXPECT_EQ(filesBeside(), QStringList{"lista.pdf"});
}

TEST_F(PrintForm5ExportTest, PdfFailureReachesTheCallerAndLeavesNoFile) {
    auto query = sample();
    NameReport lista(*query);
    lista.report.detail().add<alvor::report::DBText>("falta", QRectF(90, 0, 40, 5), "NAO_EXISTE");
    const QString target = path("lista.pdf");
    EXPECT_THROW(form.exportar_pdf(lista.report, target), std::exception);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(lista.report.textFileName, target);
    EXPECT_TRUE(filesBeside().isEmpty());
}

}  // namespace

#include "print_form5_export_test.moc"
