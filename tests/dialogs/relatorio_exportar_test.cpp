// The export dialog driven by keyboard and mouse: its controls, Salvar with
// an empty path, the workbook written to the path as typed and the PDF to the
// path with ".pdf" (never twice), the save dialog proposing the extension of
// the chosen format, and the dialog staying open until Esc.
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "../report/pdf_tools.h"
#include "dialog_support.h"
#include "export_fixture.h"
#include "framework/C_Print_Form5.h"
#include "framework/U_RelatorioExportar.h"
#include "name_report.h"
#include "platform/forms/message_service.h"
#include "xlsx_reader.h"

using alvor::forms::MessageButton;
using alvor::forms::MessageIcon;
using alvor::forms::RecordedMessage;
using namespace export_testing;
using xlsx_testing::readWorkbook;

namespace {

class RelatorioExportarTest : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        query = sample();
        lista = std::make_unique<NameReport>(*query);
    }
    QStringList texts() const {
        QStringList out;
        for (const auto& m : messages.service().recorded())
            if (m.kind == RecordedMessage::Kind::MessageBox) out << m.text;
        return out;
    }
    // Shows a dialog on the sample query and report, ready for keys.
    std::unique_ptr<TF_RelatorioExportar> shown() {
        auto dialog = std::make_unique<TF_RelatorioExportar>();
        dialog->Q_Registro = query.get();
        dialog->ppRelatorio = &lista->report;
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return dialog;
    }
    // A key typed where the focus is (on the window when no control has it:
    // Salvar takes the focus away from the control being edited).
    static void type(QWidget* dialog, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, key, modifiers);
    }
    static void save(QWidget* dialog) { type(dialog, Qt::Key_S, Qt::AltModifier); }

    mutable alvor::forms::ScriptedMessages messages;
    std::unique_ptr<alvor::data::Query> query;
    std::unique_ptr<NameReport> lista;
};

TEST_F(RelatorioExportarTest, ByKeyboardWritesTheWorkbookAsTypedAndThePdfWithItsExtension) {
    TF_Print_Form5 relatorio;
    const QString semExtensao = path("lista");
    messages.service().queueAnswer(MessageButton::No);  // do not open the workbook
    dialog_testing::whenModal([&](QDialog* modal) {
        auto* dialog = qobject_cast<TF_RelatorioExportar*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        EXPECT_EQ(dialog->windowTitle(), "Exportar");
        EXPECT_EQ(dialog->B_Localiza->text(), "&Salvar");
        EXPECT_EQ(dialog->B_Localiza->toolTip(), "Salvar");
        EXPECT_TRUE(dialog->B_Sair->isVisible());
        EXPECT_FALSE(dialog->b_detalhe->isVisible() || dialog->b_imprime->isVisible() ||
                     dialog->b_grafico->isVisible());
        EXPECT_EQ(dialog->cxComboFormaExportar->currentText(), "Excel");

        // Format, Enter to the path, the path, Alt+S.
        dialog->cxComboFormaExportar->setFocus();
        type(dialog, Qt::Key_Return);
        EXPECT_EQ(dialog->focusWidget(), dialog->caminho);
        QTest::keyClicks(dialog->caminho, semExtensao);
        save(dialog);
        EXPECT_TRUE(dialog->isVisible());

        // PDF: Tab to the format, Down to "PDF", save twice, once with the
        // extension already typed in capitals.
        type(dialog, Qt::Key_Tab);
        ASSERT_EQ(dialog->focusWidget(), dialog->cxComboFormaExportar);
        type(dialog, Qt::Key_Down);
        EXPECT_EQ(dialog->cxComboFormaExportar->currentText(), "PDF");
        save(dialog);
        dialog->caminho->setText(path("outra.PDF"));
        save(dialog);
        EXPECT_TRUE(dialog->isVisible());
        type(dialog, Qt::Key_Escape);
    });
    dialog_testing::rejectModalsAfter();
    relatorio.exportar_relatorio(query.get(), &lista->report, 3);

    EXPECT_EQ(texts(), QStringList({QString::fromUtf8("Exportação concluída! \nDeseja visualizar a planilha?"),
                                    QString::fromUtf8("Relatório exportado com sucesso"),
                                    QString::fromUtf8("Relatório exportado com sucesso")}));
    const auto book = readWorkbook(semExtensao);
    EXPECT_EQ(book.sheetNames(), QStringList{QString::fromUtf8("Relatório")});
    EXPECT_EQ(book.sheets[0].rows[0].size(), 8u);  // every field, whatever NumeroTotalColunas says
    EXPECT_TRUE(alvor::report::testing::pdfText(semExtensao + ".pdf").contains("Lista de clientes"));
    EXPECT_TRUE(alvor::report::testing::pdfText(path("outra.PDF")).contains("Lista de clientes"));
    EXPECT_EQ(filesBeside(), QStringList({"lista", "lista.pdf", "outra.PDF"}));
}

TEST_F(RelatorioExportarTest, AnEmptyPathIsRefusedWithTheFocusBackInThePath) {
    auto dialog = shown();
    dialog->caminho->setText("   ");
    QTest::mouseClick(dialog->B_Localiza, Qt::LeftButton);
    EXPECT_EQ(
        texts(),
        QStringList{QString::fromUtf8("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!")});
    EXPECT_EQ(messages.service().recorded().back().icon, MessageIcon::Information);
    EXPECT_EQ(dialog->focusWidget(), dialog->caminho);
    EXPECT_TRUE(filesBeside().isEmpty());
}

TEST_F(RelatorioExportarTest, TheSaveDialogProposesTheExtensionOfTheChosenFormat) {
    struct Case {
        const char* formato;
        const char* sufixo;
        const char* escrito;  // the file Salvar writes
    } cases[] = {
        {"Excel", "xlsx", "lista.xlsx"},
        {"PDF", "pdf", "lista.pdf"},
        {"Planilha", "pdf", "lista.pdf"},  // a typed text that is no item exports to PDF
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formato);
        messages.service().clearRecord();
        auto dialog = shown();
        dialog->cxComboFormaExportar->setFocus();
        dialog->cxComboFormaExportar->lineEdit()->selectAll();
        QTest::keyClicks(dialog->cxComboFormaExportar->lineEdit(), c.formato);
        messages.service().queueFileName(path("lista"));
        QTest::mouseClick(dialog->b_arquivo, Qt::LeftButton);
        ASSERT_FALSE(messages.service().recorded().empty());
        EXPECT_EQ(messages.service().recorded().front().kind, RecordedMessage::Kind::SaveFile);
        EXPECT_EQ(messages.service().recorded().front().defaultSuffix, c.sufixo);
        EXPECT_EQ(dialog->caminho->text(), path(c.escrito));

        if (QString(c.escrito).endsWith(".xlsx")) messages.service().queueAnswer(MessageButton::No);
        save(dialog.get());
        EXPECT_EQ(filesBeside(), QStringList{c.escrito});
        QFile::remove(path(c.escrito));
    }
}

}  // namespace
