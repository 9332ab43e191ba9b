// The four search dialogs on the embedded ERP database, whose Upper and
// Lower change accented letters too: a word typed with accented letters in a
// case-insensitive mode finds the customer whose name holds it in the other
// case.
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include "dialog_support.h"
#include "platform/data/database.h"
#include "platform/forms/message_service.h"
#include "platform/oradb/erp_database.h"
#include "platform/oradb/ora_connection.h"
#include "search/C_PesquisaGlobal.h"
#include "search/C_PesquisaGlobal2.h"
#include "search/C_PesquisaGlobal5.h"
#include "search/C_PesquisaGlobal5Report.h"

using alvor::data::Variant;
using namespace dialog_testing;

namespace {

const QString kClientes = "SELECT C.CODIGO_CLIENTE AS CODIGO, C.RAZAO_SOCIAL AS RAZAO_SOCIAL FROM ALVOR_FIN.CLIENTE C";

class PesquisaErpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath("erp.db");
        {
            auto writer = alvor::oradb::ErpDatabaseWriter::create(path);
            const std::pair<int, const char*> clientes[] = {
                {1, "Casa de Carnes Gaúcho Ltda"}, {2, "Açougue Gaucho"}, {3, "Mercado São Jorge"}};
            for (const auto& [codigo, nome] : clientes)
                writer->insert("ALVOR_FIN.CLIENTE", {{"CODIGO_CLIENTE", Variant(codigo)},
                                                     {"RAZAO_SOCIAL", Variant(QString::fromUtf8(nome))}});
        }
        alvor::oradb::registerEmbeddedDriver();
        db.setDriverName("ORACLE");
        db.params() = {"SERVER NAME=" + path};
        rejectModalsAfter(20000);
    }

    // Types the word key by key in `box` and presses Enter there.
    static void digita(QLineEdit* box, const QString& word) {
        box->clear();
        typeText(box, word);
        QTest::keyClick(box, Qt::Key_Return);
    }
    static QStringList codigos(QTableView* grid) {
        QStringList found;
        for (int r = 0; r < grid->model()->rowCount(); ++r) found << grid->model()->index(r, 0).data().toString();
        return found;
    }

    QTemporaryDir folder;
    alvor::data::Database db{"Data_Base"};
    alvor::forms::ScriptedMessages messages;
};

TEST_F(PesquisaErpTest, AnAccentedWordFindsTheNameInEveryCaseInsensitiveMode) {
    struct Caso {
        const char* dialogo;
        QString palavra;
        bool minusculas;  // "Minúsculas" instead of the default "Maiúsculas"
    };
    const Caso casos[] = {
        {"global", QString::fromUtf8("gaúcho"), false},
        {"global", QString::fromUtf8("GAÚCHO"), true},
        {"segunda geração", QString::fromUtf8("gaúcho"), false},
        {"seleção múltipla", QString::fromUtf8("gaúcho"), false},
        {"primeira geração", QString::fromUtf8("gaúcho"), false},
    };
    for (const Caso& c : casos) {
        const std::string nome = std::string(c.dialogo) + " " + c.palavra.toStdString();
        QStringList achados;
        auto escolhe = [&](QLineEdit* palavra, QRadioButton* minusculas, QTableView* grade) {
            if (c.minusculas) QTest::mouseClick(minusculas, Qt::LeftButton);
            digita(palavra, c.palavra);
            if (!grade->isVisible()) return;  // the one row found was chosen at once
            achados = codigos(grade);
            QTest::keyClick(grade, Qt::Key_Return);
        };
        QString escolhido;
        const QString dialogo = QString::fromUtf8(c.dialogo);
        if (dialogo == "global") {
            TF_PesquisaGlobal5 d;
            whenModal([&](QDialog*) { escolhe(d.Word_Search, d.RadioMinuscula, d.DBGrid1); });
            escolhido = d.Open(kClientes, 1, 2, /*Contendo*/ 3, pgWordSearch, {}).toString();
        } else if (dialogo == QString::fromUtf8("segunda geração")) {
            TF_PesquisaGlobal2 d;
            whenModal([&](QDialog*) { escolhe(d.Word_Search, d.RadioMinuscula, d.DBGrid1); });
            escolhido = d.Open(kClientes, 1, 2, /*Contendo*/ 1, pgWordSearch).toString();
        } else if (dialogo == QString::fromUtf8("seleção múltipla")) {
            TF_PesquisaGlobal5Report d;
            d.parametrosPesquisa.Sql = kClientes;
            whenModal([&](QDialog*) {
                QCoreApplication::processEvents();  // the list filled on showing
                escolhe(d.Word_Search, d.RadioMinuscula, d.cxGrid1);
            });
            const auto lista = d.Open();
            escolhido = lista ? lista->join(',') : QString();
        } else {
            TF_PesquisaGlobal d;
            d.Query.setSql(kClientes + " WHERE UPPER(C.RAZAO_SOCIAL) LIKE :WordSearch");
            d.WordSearch = true;
            whenModal([&](QDialog*) { escolhe(d.Word_Search, nullptr, d.DBGrid1); });
            escolhido = d.Open().toString();
        }
        EXPECT_EQ(escolhido, "1") << nome;
        if (!achados.isEmpty()) EXPECT_EQ(achados, QStringList{"1"}) << nome;
        EXPECT_TRUE(messages.service().recorded().empty()) << nome;
    }
}

}  // namespace
