// The export dialog: format and path controls, the save dialog, and Salvar
// calling the private report dialog base's exports.
#include "U_RelatorioExportar.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "C_Print_Form5.h"
#include "platform/data/errors.h"
#include "platform/forms/application.h"
#include "platform/forms/message_service.h"
#include "platform/report/report_error.h"

using alvor::forms::MessageButton;
using alvor::forms::MessageIcon;
using alvor::forms::MessageService;

namespace {

// Index of "Excel" in the format combo, the first of the two items added in criaControles; "PDF"
// is index 1.
constexpr int kExcel = 0;
const QString kExtensaoPdf = QStringLiteral(".pdf");

// The PDF file for a path: ".pdf" added unless the path already ends with it.
QString arquivoPdf(const QString& caminho) {
    // The check ignores case, so "rel.PDF" stays as it is and "rel" becomes "rel.pdf".
    return caminho.endsWith(kExtensaoPdf, Qt::CaseInsensitive) ? caminho : caminho + kExtensaoPdf;
}

}  // namespace

// By this point the base constructor has built the toolbar. The base's find button is repurposed
// as Salvar, and the detail, print and chart buttons are hidden because this dialog has nothing
// for them.
TF_RelatorioExportar::TF_RelatorioExportar(QWidget* parent) : TF_Consult_Form5(parent) {
    setObjectName("F_RelatorioExportar");
    setWindowTitle("Exportar");
    B_Localiza->setText("&Salvar");
    B_Localiza->setToolTip("Salvar");
    b_detalhe->setVisible(false);
    b_imprime->setVisible(false);
    b_grafico->setVisible(false);
    criaControles();
    // Creation: the base step ran in the base's constructor; then the
    // private report dialog base.
    relatorio_ = std::make_unique<TF_Print_Form5>();
}

// FormDestroy runs through the application's handler runner, so anything it throws is handled
// there rather than escaping the destructor.
TF_RelatorioExportar::~TF_RelatorioExportar() {
    alvor::forms::Application::instance().runHandler([this] { FormDestroy(this); });
}

void TF_RelatorioExportar::criaControles() {
    auto* grade = new QGridLayout(Panel_Client);
    grade->setContentsMargins(8, 8, 8, 8);
    Label1 = new QLabel("Formato", Panel_Client);
    Label1->setObjectName("Label1");
    cxComboFormaExportar = new QComboBox(Panel_Client);
    cxComboFormaExportar->setObjectName("cxComboFormaExportar");
    // The combo is editable but NoInsert, so typed text never becomes an item. formatoEscolhido
    // maps it back to an item, and text that matches neither item counts as -1.
    cxComboFormaExportar->setEditable(true);
    cxComboFormaExportar->setInsertPolicy(QComboBox::NoInsert);
    cxComboFormaExportar->addItems({"Excel", "PDF"});
    Label1->setBuddy(cxComboFormaExportar);
    Label11 = new QLabel("Caminho", Panel_Client);
    Label11->setObjectName("Label11");
    caminho = new QLineEdit(Panel_Client);
    caminho->setObjectName("caminho");
    caminho->setMinimumWidth(320);
    Label11->setBuddy(caminho);
    b_arquivo = new QToolButton(Panel_Client);
    b_arquivo->setObjectName("b_arquivo");
    b_arquivo->setText("...");
    b_arquivo->setToolTip("Escolher o arquivo");
    b_arquivo->setAutoRaise(true);
    // The button never takes focus, so Tab goes straight from the format to the path (see
    // setTabOrder below).
    b_arquivo->setFocusPolicy(Qt::NoFocus);
    alvor::forms::connectClick(b_arquivo, this, [this] { b_arquivoClick(b_arquivo); });
    grade->addWidget(Label1, 0, 0);
    // The format combo spans both columns. The path field and its "..." button share row 3.
    grade->addWidget(cxComboFormaExportar, 1, 0, 1, 2);
    grade->addWidget(Label11, 2, 0);
    grade->addWidget(caminho, 3, 0);
    grade->addWidget(b_arquivo, 3, 1);
    // The stretch on the empty row 4 keeps the controls packed at the top as the dialog grows.
    grade->setRowStretch(4, 1);
    setTabOrder(cxComboFormaExportar, caminho);
}

void TF_RelatorioExportar::FormShow(QObject* Sender) {
    TF_Consult_Form5::FormShow(Sender);
    // Every showing starts on Excel, whatever was picked last time, and this is set after the
    // base's show handling.
    cxComboFormaExportar->setCurrentIndex(kExcel);
}

void TF_RelatorioExportar::FormDestroy(QObject* Sender) {
    TF_Consult_Form5::FormDestroy(Sender);
    // The private report dialog is released only after the base has run its own destroy handling.
    relatorio_.reset();
}

int TF_RelatorioExportar::formatoEscolhido() const {
    // MatchFixedString compares case-insensitively, so typing "pdf" gives 1, "EXCEL" gives 0, and
    // "xls" gives -1.
    return cxComboFormaExportar->findText(cxComboFormaExportar->currentText(), Qt::MatchFixedString);
}

void TF_RelatorioExportar::b_arquivoClick(QObject*) {
    // The save dialog proposes the extension of the format picked.
    const QString extensao = formatoEscolhido() == kExcel ? "xlsx" : "pdf";
    const QString escolhido = MessageService::instance().getSaveFileName(
        this, "Salvar como", QFileInfo(caminho->text()).path(), QString(), extensao);
    // Cancelling the dialog returns an empty name, which leaves the typed path untouched.
    if (!escolhido.isEmpty()) caminho->setText(escolhido);
}

void TF_RelatorioExportar::B_LocalizaClick(QObject* Sender) {
    TF_Consult_Form5::B_LocalizaClick(Sender);
    // A path of only spaces counts as missing. The user is told, focus goes back to the field, and
    // nothing is exported.
    if (caminho->text().trimmed().isEmpty()) {
        MessageService::instance().showMessage(
            QString::fromUtf8("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"),
            MessageIcon::Information, MessageButton::Ok, MessageButton::Ok, this);
        caminho->setFocus();
        return;
    }
    if (formatoEscolhido() == kExcel) {
        if (!Q_Registro) throw alvor::data::DataError("Nenhuma consulta foi informada para exportar à planilha.");
        // The workbook path is passed exactly as typed, with no extension added, unlike the PDF
        // branch below.
        relatorio_->exportar_excel2(*Q_Registro, caminho->text());
    } else {
        if (!ppRelatorio) throw alvor::report::ReportError("Nenhum relatório foi informado para exportar em PDF.");
        relatorio_->exportar_pdf(*ppRelatorio, arquivoPdf(caminho->text()));
    }
}

// "&Sair" and "&Salvar" share Alt+S, which would leave the shortcut to
// neither; here it is Salvar's (Esc still closes the dialog).
bool TF_RelatorioExportar::ehAtalhoDeSalvar(QObject* watched, QEvent* event) const {
    // Both event kinds are caught. Accepting ShortcutOverride stops Qt from resolving Alt+S as a
    // shortcut and makes it arrive as a KeyPress instead.
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
    const auto* tecla = static_cast<QKeyEvent*>(event);
    // Only plain Alt+S matches. Alt+Shift+S, for example, is left to the base.
    if (tecla->key() != Qt::Key_S || tecla->modifiers() != Qt::AltModifier) return false;
    auto* alvo = qobject_cast<QWidget*>(watched);
    // Only widgets inside this dialog are affected, so Alt+S in other windows behaves normally.
    return alvo && alvo->window() == this;
}

bool TF_RelatorioExportar::eventFilter(QObject* watched, QEvent* event) {
    if (ehAtalhoDeSalvar(watched, event)) {
        event->accept();
        // The click is fired only on the KeyPress, so each keystroke saves once even though the
        // override event is consumed as well.
        if (event->type() == QEvent::KeyPress) B_Localiza->click();
        return true;
    }
    return TF_Consult_Form5::eventFilter(watched, event);
}
