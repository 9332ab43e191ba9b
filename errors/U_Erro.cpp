// The error window, its artwork and the exception handler's two branches.
#include "U_Erro.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QToolButton>

#include <utility>

#include "U_ProcessarContabilizacaoInconsistencia.h"
#include "framework/barra_janela.h"
#include "platform/data/errors.h"
#include "platform/data/query.h"
#include "platform/forms/application.h"

using alvor::data::Query;
using alvor::forms::Application;
using alvor::forms::connectClick;

TF_Erro* F_Erro = nullptr;

namespace {

const QColor kMarinho(0, 0, 128);

QString mensagemDe(const std::exception& erro) {
    if (auto* dados = dynamic_cast<const alvor::data::DataError*>(&erro)) return dados->message();
    return QString::fromUtf8(erro.what());
}

// Runs one anonymous block, written on one line as the pieces joined with
// nothing between them, on a query of its own.
void executaBloco(const QStringList& pedacos) {
    Query query("Data_Base");
    query.clearSql();
    query.addLine(pedacos.join(QString()));
    query.execSql();
}

// The window's background: white, a pale blue band across the top fading
// into the page, a navy frame and a grey strip behind the button.
QPixmap desenhaFundo() {
    QPixmap fundo(479, 209);
    fundo.fill(Qt::white);
    QPainter p(&fundo);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient faixa(0, 0, 0, 70);
    faixa.setColorAt(0, QColor(196, 214, 240));
    faixa.setColorAt(1, Qt::white);
    p.fillRect(QRectF(0, 0, 479, 70), faixa);
    p.fillRect(QRectF(0, 164, 479, 45), QColor(244, 245, 248));
    p.setPen(QPen(QColor(200, 204, 214), 1));
    p.drawLine(QPointF(12, 164.5), QPointF(467, 164.5));
    p.setPen(QPen(kMarinho, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1, 1, 477, 206), 6, 6);
    return fundo;
}

// The sign: a red disc with a white exclamation mark and a soft shadow.
QPixmap desenhaSinal() {
    QPixmap sinal(48, 49);
    sinal.fill(Qt::transparent);
    QPainter p(&sinal);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawEllipse(QRectF(4, 5, 43, 43));
    QRadialGradient disco(QPointF(18, 16), 30);
    disco.setColorAt(0, QColor(240, 90, 80));
    disco.setColorAt(1, QColor(170, 20, 20));
    p.setBrush(disco);
    p.drawEllipse(QRectF(1, 1, 43, 43));
    p.setBrush(Qt::white);
    QPainterPath traco;
    traco.moveTo(19, 9);
    traco.lineTo(26, 9);
    traco.lineTo(24.5, 29);
    traco.lineTo(20.5, 29);
    traco.closeSubpath();
    p.drawPath(traco);
    p.drawEllipse(QRectF(19.5, 32, 6, 6));
    return sinal;
}

}  // namespace

TF_Erro::TF_Erro(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("F_Erro");
    setWindowTitle("Mensagem");
    criaControles();
}

void TF_Erro::criaControles() {
    setFixedSize(479, 208);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, Qt::white);
    setPalette(paleta);
    setAutoFillBackground(true);

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(0, 0, 479, 209);
    Image1->setPixmap(desenhaFundo());
    Image2 = new QLabel(this);
    Image2->setObjectName("Image2");
    Image2->setGeometry(87, 14, 48, 49);
    Image2->setPixmap(desenhaSinal());

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setGeometry(87, 68, 305, 90);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->viewport()->setAutoFillBackground(false);
    QPalette texto = Memo1->palette();
    texto.setColor(QPalette::Text, kMarinho);
    texto.setColor(QPalette::Base, Qt::transparent);
    Memo1->setPalette(texto);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setText("&OK");
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setGeometry(262, 172, 90, 28);
    QFont negrito = SpeedButton1->font();
    negrito.setBold(true);
    SpeedButton1->setFont(negrito);
    QPalette botao = SpeedButton1->palette();
    botao.setColor(QPalette::ButtonText, kMarinho);
    SpeedButton1->setPalette(botao);
    connectClick(SpeedButton1, this, [this] { SpeedButton1Click(SpeedButton1); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QString::fromUtf8("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName("Copiarinformaestcnicas1");
    Fechar1 = PopupMenu1->addAction("Fechar");
    Fechar1->setObjectName("Fechar1");
    Fechar1->setShortcut(QKeySequence(Qt::Key_Return));
    Fechar1->setShortcutContext(Qt::WindowShortcut);
    addAction(Fechar1);  // the shortcut works anywhere in the window
    connectClick(Copiarinformaestcnicas1, this, [this] { Copiarinformaestcnicas1Click(Copiarinformaestcnicas1); });
    connectClick(Fechar1, this, [this] { SpeedButton1Click(Fechar1); });
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->exec(Memo1->viewport()->mapToGlobal(pos)); });
}

void TF_Erro::SpeedButton1Click(QObject*) { done(QDialog::Accepted); }

void TF_Erro::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Fechar1->trigger();
        return;
    }
    QDialog::keyPressEvent(event);
}

QStringList TF_Erro::InformacoesTecnicas() const {
    return {QStringLiteral("****** Mensagem Exibida ******"), Memo1->toPlainText().replace('\n', "\r\n"), QString(),
            QString::fromUtf8("****** Mensagem Técnica ******"), sMensagemTecnica};
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject*) {
    QString texto;
    for (const QString& linha : InformacoesTecnicas()) texto += linha + "\r\n";
    QApplication::clipboard()->setText(texto);
}

// ---------------------------------------------------------------------------
// The exception handler

void TF_Erro::Translate(QObject*, const std::exception& E) {
    const QString mensagem = mensagemDe(E);
    if (mensagem.contains(kMarcadorContabilizacao, Qt::CaseSensitive)) {
        try {
            executaBloco({"BEGIN", "  ALVOR_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;", "END;"});
        } catch (const std::exception& falha) {
            // Without the record there is no list: the posting's own message
            // (with its lot) is all the user can be told, so it is shown
            // with the record's failure rather than lost.
            const QString motivo = QString::fromUtf8("As inconsistências contábeis não puderam ser registradas: ");
            mostra(mensagem + "\n\n" + motivo + mensagemDe(falha), comFalha(mensagem, motivo, falha));
            return;
        }
        listaInconsistencias();
        return;
    }
    sMensagemTecnica = mensagem;
    mostraTraducao(mensagem);
    barra_janela::centralizaNaTela(this);
    exec();
}

void TF_Erro::mostra(const QString& exibida, const QString& tecnica) {
    Memo1->setPlainText(exibida);
    sMensagemTecnica = tecnica;
    barra_janela::centralizaNaTela(this);
    exec();
}

QString TF_Erro::comFalha(const QString& mensagem, const QString& motivo, const std::exception& falha) {
    return mensagem + "\r\n\r\n" + motivo + mensagemDe(falha);
}

void TF_Erro::mostraTraducao(const QString& mensagem) {
    try {
        Query query("Data_Base");
        query.setSql("select alvor.pkg_erro.mensagem_erro(:1) mensagem from dual");
        query.paramByName("1").setAsString(mensagem);
        query.open();
        Memo1->setPlainText(query.fieldByName("mensagem").asString());
    } catch (const std::exception& falha) {
        // The user still sees what went wrong; support gets both messages.
        Memo1->setPlainText(mensagem);
        sMensagemTecnica = comFalha(mensagem, QString::fromUtf8("A tradução da mensagem também falhou: "), falha);
    }
}

// Lists the recorded inconsistencies and clears them again; the release and
// the clean-up run also when the list fails, and that failure then leaves
// the handler.
void TF_Erro::listaInconsistencias() {
    auto liberaELimpa = [] {
        Application::instance().release(std::exchange(F_ProcessarContabilizacaoInconsistencia, nullptr));
        executaBloco({"BEGIN", "  ALVOR_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;",
                      "  DELETE ALVOR_FIS.INCONSISTENCIA_CONTABILIZACAO;", "END;"});
    };
    try {
        F_ProcessarContabilizacaoInconsistencia =
            Application::instance().own(new TF_ProcessarContabilizacaoInconsistencia());
        alvor::data::Query& lista = F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia;
        lista.close();
        lista.open();
        if (!lista.isEmpty()) F_ProcessarContabilizacaoInconsistencia->exec();
    } catch (...) {
        try {
            liberaELimpa();
        } catch (...) {
            // The list's own failure is the one the user must see.
        }
        throw;
    }
    liberaELimpa();
}
