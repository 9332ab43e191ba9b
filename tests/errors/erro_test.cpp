// The exception handler and its two windows on a real embedded ERP database:
// which branch a message takes (the marker is case-sensitive), what the error
// window shows and copies, the translation or the record of inconsistencies
// that fails itself, the list of inconsistencies (shown only when there are
// any, cleared afterwards, a long description cut in the grid and printed
// whole), and its printed header.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTest>
#include <QToolButton>

#include "U_Erro.h"
#include "U_ProcessarContabilizacaoInconsistencia.h"
#include "dialog_support.h"
#include "erp_fixture.h"
#include "module/U_Datamodule_Library.h"
#include "pdf_tools.h"
#include "platform/data/errors.h"
#include "platform/data/format_settings.h"
#include "platform/data/query.h"
#include "platform/forms/abort.h"
#include "platform/forms/application.h"
#include "platform/forms/message_service.h"
#include "platform/oradb/ora_connection.h"

using alvor::data::DateTime;
using alvor::data::Query;
using alvor::data::Variant;
using alvor::forms::Application;
using namespace dialog_testing;

namespace {

const QString kDescricaoLonga = QString("Conta contabil sem centro de custo; ").repeated(8) + "ULTIMAPALAVRA";

class ErroTest : public ::testing::Test {
protected:
    void SetUp() override {
        alvor::oradb::registerEmbeddedDriver();
        qputenv("ALVOR_SERVER_NAME", erp.path.toUtf8());
        dm = std::make_unique<TDataModule_Library>(nullptr, erp.folder.path());
        qunsetenv("ALVOR_SERVER_NAME");
        F_Erro = new TF_Erro;
        Application::instance().setExceptionHandler([](const std::exception& e) { F_Erro->Translate(nullptr, e); });
        rejectModalsAfter(20000);
    }
    void TearDown() override {
        Application::instance().setExceptionHandler({});
        delete std::exchange(F_Erro, nullptr);
    }

    // The posting's failures waiting to be reported, on the module's connection.
    void pendente(int empresa, const QString& especie, const QString& descricao) {
        Query q("Data_Base");
        q.setSql(
            "INSERT INTO ALVOR_FIS.CONTABILIZACAO_PENDENTE (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, "
            "DESCRICAO_ERRO) VALUES (:EMPRESA, TRUNC(SYSDATE), 881, :ESPECIE, '100231', :DESCRICAO)");
        q.paramByName("EMPRESA").setAsInteger(empresa);
        q.paramByName("ESPECIE").setAsString(especie);
        q.paramByName("DESCRICAO").setAsString(descricao);
        q.execSql();
    }
    int conta(const QString& tabela) {
        Query q("Data_Base");
        q.setSql("SELECT COUNT(*) N FROM " + tabela);
        q.open();
        return q.fieldByName("N").asInteger();
    }
    // A click whose action fails, as any handler of the module's windows can.
    void clicaEFalha(std::function<void()> acao) {
        QToolButton botao;
        QObject::connect(&botao, &QToolButton::clicked, Application::instance().guarded(std::move(acao)));
        QTest::mouseClick(&botao, Qt::LeftButton);
    }
    void erroDeBanco() {
        clicaEFalha([] {
            Query q("Data_Base");
            q.setSql("SELECT * FROM ALVOR_FIS.TABELA_QUE_NAO_EXISTE");
            q.open();
        });
    }
    // What the error window showed and what "Copiar informações técnicas"
    // put on the clipboard; the window is closed with Enter.
    struct Visto {
        bool mostrada = false;
        QString mostrado;
        QStringList copiado;
    };
    void quandoErroMostrado(Visto& visto) {
        whenModal([&visto](QDialog* janela) {
            visto.mostrada = janela == F_Erro;
            visto.mostrado = F_Erro->Memo1->toPlainText();
            F_Erro->Copiarinformaestcnicas1->trigger();
            visto.copiado = QApplication::clipboard()->text().split("\r\n");
            EXPECT_TRUE(QTest::qWaitForWindowActive(janela));
            QTest::keyClick(F_Erro->Memo1, Qt::Key_Return);
        });
    }

    ErpFixture erp;
    std::unique_ptr<TDataModule_Library> dm;
    alvor::forms::ScriptedMessages messages;
};

TEST_F(ErroTest, ADatabaseErrorShowsItsTranslationAndCopiesTheTechnicalTextLineByLine) {
    Visto visto;
    quandoErroMostrado(visto);
    erroDeBanco();
    ASSERT_TRUE(visto.mostrada);
    EXPECT_EQ(visto.mostrado, QString::fromUtf8("A tabela ou visão consultada não existe."));
    EXPECT_FALSE(F_Erro->isVisible()) << "Enter closes the window";
    const QStringList& copiado = visto.copiado;
    ASSERT_EQ(copiado.size(), 6) << copiado.join('|').toStdString();
    EXPECT_EQ(copiado[0], "****** Mensagem Exibida ******");
    EXPECT_EQ(copiado[1], visto.mostrado);
    EXPECT_EQ(copiado[2], "");
    EXPECT_EQ(copiado[3], QString::fromUtf8("****** Mensagem Técnica ******"));
    EXPECT_TRUE(copiado[4].startsWith("ORA-00942")) << copiado[4].toStdString();
    EXPECT_EQ(copiado[5], "");  // the last line ends with its line break too
    EXPECT_TRUE(messages.service().recorded().empty());
}

TEST_F(ErroTest, WhichBranchAMessageTakes) {
    pendente(1, "NF SAIDA", "Conta inexistente");
    struct Caso {
        const char* mensagem;
        bool janelaDeErro;
    };
    for (const Caso c :
         {Caso{"ORA-20001: ctb_online: falha no lote", true}, Caso{"ORA-20001: Ctb_Online: falha no lote", true},
          Caso{"ORA-20001: falha no lote (CTB_ONLINE)", false}}) {
        bool janelaMostrada = false, listaMostrada = false;
        whenModal([&](QDialog* janela) {
            janelaMostrada = janela == F_Erro;
            listaMostrada = janela == F_ProcessarContabilizacaoInconsistencia;
            if (janelaMostrada) QTest::mouseClick(F_Erro->SpeedButton1, Qt::LeftButton);
            else janela->reject();
        });
        clicaEFalha([&] { throw alvor::data::DataError(QString::fromUtf8(c.mensagem)); });
        QTest::qWait(50);
        EXPECT_EQ(janelaMostrada, c.janelaDeErro) << c.mensagem;
        EXPECT_EQ(listaMostrada, !c.janelaDeErro) << c.mensagem;
    }
}

TEST_F(ErroTest, AnAccountingErrorListsTheInconsistenciesThenClearsThemAndKeepsTheLastOrdinaryError) {
    // The last ordinary error, shown before the accounting one.
    Visto antes;
    quandoErroMostrado(antes);
    erroDeBanco();

    pendente(1, "NF SAIDA", kDescricaoLonga);
    pendente(1, "NF ENTRADA", "Conta inexistente");
    QStringList grade, rodape;
    QPointer<TF_ProcessarContabilizacaoInconsistencia> lista;
    whenModal([&](QDialog* janela) {
        lista = F_ProcessarContabilizacaoInconsistencia;
        ASSERT_EQ(janela, lista.data());
        for (int r = 0; r < lista->DS_Inconsistencia->rowCount(); ++r)
            grade << lista->DS_Inconsistencia->index(r, 5).data().toString();
        rodape << lista->cxGrid1Rodape->Texto(0);
        QTest::keyClick(lista->cxGrid1DBTableView1, Qt::Key_Escape);
    });
    clicaEFalha([] { throw alvor::data::DataError("ORA-20100: CTB_ONLINE: lote 77 rejeitado"); });

    ASSERT_EQ(grade.size(), 2);
    EXPECT_EQ(grade[0], "Conta inexistente");  // NF ENTRADA sorts first
    EXPECT_EQ(grade[1], kDescricaoLonga.left(250));
    EXPECT_EQ(rodape, QStringList{"Total:2"});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(lista.isNull()) << "the list window is released";
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
    EXPECT_EQ(conta("ALVOR_FIS.INCONSISTENCIA_CONTABILIZACAO"), 0);
    EXPECT_EQ(conta("ALVOR_FIS.CONTABILIZACAO_PENDENTE"), 0);

    F_Erro->Copiarinformaestcnicas1->trigger();
    EXPECT_EQ(QApplication::clipboard()->text().split("\r\n"), antes.copiado);
    EXPECT_TRUE(F_Erro->sMensagemTecnica.startsWith("ORA-00942"));
}

TEST_F(ErroTest, MarkerWithNothingRecordedOrASilentAbortShowNothing) {
    const int janelas = Application::instance().ownedWindowCount();
    clicaEFalha([] { throw alvor::data::DataError("ORA-20100: CTB_ONLINE: lote 78 rejeitado"); });
    clicaEFalha([] { alvor::forms::abortSilently(); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Application::instance().ownedWindowCount(), janelas) << "the empty list was made and released";
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
    EXPECT_FALSE(F_Erro->isVisible());
    EXPECT_TRUE(F_Erro->sMensagemTecnica.isEmpty());
    EXPECT_TRUE(messages.service().recorded().empty());
}

TEST_F(ErroTest, AFailingTranslationShowsTheOriginalMessageAndKeepsBothInTheTechnicalText) {
    // The translation function reads this table: without it, it fails.
    auto escritor = alvor::oradb::ErpDatabaseWriter::open(erp.path);
    conta("ALVOR_FIS.EMPRESA");  // the module's connection is open
    escritor->execute("DROP TABLE \"ALVOR.MENSAGEM_ERRO\"");
    const QString original = "ORA-01476: divisor is equal to zero";
    Visto visto;
    quandoErroMostrado(visto);
    clicaEFalha([&] { throw alvor::data::DataError(original); });
    const QString& mostrado = visto.mostrado;
    const QStringList& copiado = visto.copiado;
    EXPECT_EQ(mostrado, original);
    ASSERT_GE(copiado.size(), 5);
    EXPECT_EQ(copiado[1], original);
    const QString tecnica = copiado.mid(4).join("\n");
    EXPECT_TRUE(tecnica.startsWith(original)) << tecnica.toStdString();
    EXPECT_TRUE(tecnica.contains("MENSAGEM_ERRO", Qt::CaseInsensitive)) << tecnica.toStdString();
    EXPECT_TRUE(messages.service().recorded().empty());
}

// When the inconsistencies cannot be recorded there is no list: the error
// window shows the posting's own message (with its lot) and the record's
// failure, and copies both; no other box appears.
TEST_F(ErroTest, AFailingRecordShowsThePostingsMessageWithTheFailureAndCopiesBoth) {
    const QString original = QString::fromUtf8("ORA-20100: CTB_ONLINE: a contabilização do lote 9100 foi rejeitada");
    const QString motivo = QString::fromUtf8("As inconsistências contábeis não puderam ser registradas: ");
    Visto visto;
    quandoErroMostrado(visto);
    clicaEFalha([&] {
        // The connection is lost and cannot be made again.
        dm->Database1.close();
        ASSERT_TRUE(QFile::rename(erp.path, erp.path + ".fora"));
        throw alvor::data::DataError(original);
    });
    ASSERT_TRUE(visto.mostrada);
    const QStringList mostrado = visto.mostrado.split('\n');
    ASSERT_EQ(mostrado.size(), 3) << visto.mostrado.toStdString();
    EXPECT_EQ(mostrado[0], original);
    EXPECT_EQ(mostrado[1], "");
    EXPECT_TRUE(mostrado[2].startsWith(motivo)) << mostrado[2].toStdString();
    EXPECT_TRUE(mostrado[2].contains(QString::fromUtf8("não existe"))) << mostrado[2].toStdString();

    const QStringList& copiado = visto.copiado;
    ASSERT_GE(copiado.size(), 8) << copiado.join('|').toStdString();
    EXPECT_EQ(copiado.mid(1, 3), mostrado);
    EXPECT_EQ(copiado[5], QString::fromUtf8("****** Mensagem Técnica ******"));
    EXPECT_EQ(copiado.mid(6, 3), mostrado) << copiado.join('|').toStdString();
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
    EXPECT_TRUE(messages.service().recorded().empty());
}

TEST_F(ErroTest, ThePrintedListHasTheWholeDescriptionTheCompanyAndOnePeriodDay) {
    pendente(1, "NF SAIDA", kDescricaoLonga);
    Query grava("Data_Base");
    grava.setSql("BEGIN ALVOR_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;");
    grava.execSql();

    struct Caso {
        double empresa;
        QString nome;
    };
    for (const Caso& c : {Caso{1, QString::fromUtf8("FRANGOS E PÃES LTDA")}, Caso{0, "<Todas>"}, Caso{-3, "<Todas>"}}) {
        dm->SetEmpresa(c.empresa);
        TF_ProcessarContabilizacaoInconsistencia lista;
        EXPECT_EQ(lista.sEmpresaContabil, c.nome);
        const QString hoje = alvor::data::dateToStr(DateTime::now().dateOnly());
        EXPECT_EQ(lista.sPeriodoContabil, hoje + " a " + hoje);
        if (c.empresa != 1) continue;

        const QString pdf = erp.folder.filePath("lista.pdf");
        lista.Relatorio.printDialog = [&](QPrinter& impressora) {
            impressora.setOutputFileName(pdf);
            return true;
        };
        lista.show();
        QTest::mouseClick(lista.B_Imprime, Qt::LeftButton);
        const QString texto = alvor::report::testing::pdfText(pdf).simplified();
        EXPECT_TRUE(texto.contains(QString::fromUtf8("Relação Inconsistências Contabilização"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QString::fromUtf8("Empresa: FRANGOS E PÃES LTDA"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QString::fromUtf8("Período: ") + hoje + " a " + hoje)) << texto.toStdString();
        EXPECT_TRUE(texto.contains("ULTIMAPALAVRA")) << "printed whole";
        EXPECT_TRUE(texto.contains("Pag.: 1")) << texto.toStdString();
        EXPECT_TRUE(messages.service().recorded().empty());
    }
}

}  // namespace
