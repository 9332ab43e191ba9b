// Export operations of the report dialog base: a query's rows as a workbook
// (typed by field type, or by reading each value's text as the spreadsheet
// program does), a report as a PDF file, and opening a written workbook.
// Every file is written beside its target and moved over it when complete.
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <vector>

#include "C_Print_Form5.h"
#include "U_RelatorioExportar.h"
#include "platform/data/format_settings.h"
#include "platform/data/query.h"
#include "platform/forms/message_service.h"
#include "platform/forms/screen_cursor.h"
#include "platform/report/device.h"
#include "platform/report/report.h"
#include "platform/xlsx/query_sheet.h"
#include "platform/xlsx/workbook.h"

using alvor::data::Query;
using alvor::forms::MessageButton;
using alvor::forms::MessageIcon;
using alvor::forms::MessageService;

namespace {

// The sheet a new workbook of the spreadsheet program starts with.
const QString kPrimeiraPlanilha = QStringLiteral("Planilha1");
// The spreadsheet program's default column width, in characters.
constexpr double kLarguraPadrao = 8.43;

bool confirmaSobrescrever(QWidget* janela) {
    return MessageService::instance().showMessage(
               QString::fromUtf8("O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?"),
               MessageIcon::Warning, MessageButton::Yes | MessageButton::No, MessageButton::NoButton,
               janela) == MessageButton::Yes;
}

void informaSucesso(QWidget* janela) {
    MessageService::instance().showMessage(QString::fromUtf8("Relatório exportado com sucesso"),
                                           MessageIcon::Information, MessageButton::Ok, MessageButton::Ok, janela);
}

// The office suite's spreadsheet program, started directly on the file.
bool abreNaPlanilhaDoOffice(const QString& arquivo) {
    const struct {
        const char* programa;
        QStringList argumentos;
    } programas[] = {{"localc", {}}, {"libreoffice", {"--calc"}}, {"soffice", {"--calc"}}};
    for (const auto& p : programas) {
        const QString executavel = QStandardPaths::findExecutable(p.programa);
        if (executavel.isEmpty()) continue;
        // An absolute path never reads as one of the program's options.
        if (QProcess::startDetached(executavel, QStringList(p.argumentos) << arquivo)) return true;
    }
    return false;
}

// What the spreadsheet program makes of a value typed into a cell through
// automation: a number when the text reads as one in the current locale,
// else a date when it reads as one, else the text.
void escreveCelula(alvor::xlsx::Worksheet& planilha, int linha, int coluna, const alvor::data::Field& campo,
                   const QString& texto) {
    if (alvor::data::strToFloat(texto)) planilha.writeNumber(linha, coluna, campo.asFloat());
    else if (alvor::data::strToDate(texto)) planilha.writeDate(linha, coluna, campo.asDateTime());
    else planilha.writeText(linha, coluna, texto);
}

// The workbook the spreadsheet program saves when its first sheet is filled
// cell by cell with the first `colunas` fields (all when 0): the heading with
// the first record (so no records leave the sheet empty), nulls left empty,
// each column widened to its longest heading (+3) or value (+5).
void escreveComoOPrograma(Query& consulta, const QString& caminho, int colunas) {
    alvor::xlsx::requireOpen(consulta);
    if (colunas <= 0 || colunas > consulta.fieldCount()) colunas = consulta.fieldCount();
    alvor::xlsx::Workbook livro(caminho);
    alvor::xlsx::Worksheet& planilha = livro.addWorksheet(kPrimeiraPlanilha);
    std::vector<double> larguras(colunas, kLarguraPadrao);
    consulta.first();
    for (int linha = 1; !consulta.eof(); consulta.next(), ++linha) {
        // Rows go down the sheet in order: the heading row before the
        // first record's cells.
        for (int coluna = 0; linha == 1 && coluna < colunas; ++coluna) {
            const QString titulo = consulta.field(coluna).displayLabel();
            if (larguras[coluna] < titulo.size()) larguras[coluna] = titulo.size() + 3;
            planilha.writeText(0, coluna, titulo);
        }
        for (int coluna = 0; coluna < colunas; ++coluna) {
            const alvor::data::Field campo = consulta.field(coluna);
            if (campo.isNull()) continue;
            const QString texto = campo.asString();
            if (larguras[coluna] < texto.size()) larguras[coluna] = texto.size() + 5;
            escreveCelula(planilha, linha, coluna, campo, texto);
        }
    }
    for (int coluna = 0; coluna < colunas; ++coluna)
        if (larguras[coluna] != kLarguraPadrao) planilha.setColumnWidth(coluna, larguras[coluna]);
    livro.save();
}

}  // namespace

void TF_Print_Form5::exportar_excel2(Query& Q_Registro, const QString& caminho) {
    try {
        alvor::xlsx::writeQueryWorkbook(Q_Registro, caminho);
        const MessageButton resposta = MessageService::instance().showTitledMessage(
            QString::fromUtf8(".:: Processo Concluído ::."),
            QString::fromUtf8("Exportação concluída! \nDeseja visualizar a planilha?"), MessageIcon::Confirmation,
            MessageButton::Yes | MessageButton::No, MessageButton::NoButton, this);
        if (resposta == MessageButton::Yes) AbrirPlanilha(caminho);
    } catch (const alvor::xlsx::TooManyRows& excesso) {
        // A sheet cannot hold the rows: said at once with their count, instead
        // of after minutes of writing with a message about the programs.
        MessageService::instance().showMessage(excesso.message(), MessageIcon::Information, MessageButton::Ok,
                                               MessageButton::Ok, this);
    } catch (...) {
        MessageService::instance().showMessage(
            QString::fromUtf8("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou "
                              "OpenOffice."),
            MessageIcon::Information, MessageButton::Ok, MessageButton::Ok, this);
    }
}

void TF_Print_Form5::AbrirPlanilha(const QString& caminho) {
    const QString arquivo = QFileInfo(caminho).absoluteFilePath();
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo))) return;
    if (abreNaPlanilhaDoOffice(arquivo)) return;
    MessageService::instance().showTitledMessage(
        QString::fromUtf8(".:: Advertência ::."),
        QString::fromUtf8("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\nVerifique se algum destes "
                          "softwares estão instalado!"),
        MessageIcon::Warning, MessageButton::Ok, MessageButton::Ok, this);
}

void TF_Print_Form5::exportar_excel(Query& Q_Registro, const QString& caminho, int NumeroTotalColunas) {
    if (QFileInfo::exists(caminho) && !confirmaSobrescrever(this)) return;
    {
        alvor::forms::ScreenCursor ampulheta;
        escreveComoOPrograma(Q_Registro, caminho, NumeroTotalColunas);
    }
    informaSucesso(this);
}

void TF_Print_Form5::exportar_pdf(alvor::report::Report& ppRelatorio, const QString& caminho) {
    if (QFileInfo::exists(caminho) && !confirmaSobrescrever(this)) return;
    ppRelatorio.deviceType = alvor::report::kDevicePdfFile;
    ppRelatorio.showPrintDialog = false;
    // The PDF device writes the file whole or not at all.
    ppRelatorio.textFileName = caminho;
    ppRelatorio.print();
    informaSucesso(this);
}

void TF_Print_Form5::exportar_relatorio(Query* Q_Registro, alvor::report::Report* ppRelatorio, int NumeroTotalColunas) {
    TF_RelatorioExportar dialogo(this);
    dialogo.Q_Registro = Q_Registro;
    dialogo.ppRelatorio = ppRelatorio;
    dialogo.NumeroTotalColunas = NumeroTotalColunas;
    dialogo.exec();
}
