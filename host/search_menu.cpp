// The host's "Pesquisas" menu: one entry per search dialog, each on a sample
// statement of the ERP database (customers, trips with their drivers, trips
// still open as the active flag), and a message with what the dialog gave.
#include "search_menu.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QStringList>

#include "platform/forms/application.h"
#include "platform/forms/message_service.h"
#include "search/C_PesquisaGlobal.h"
#include "search/C_PesquisaGlobal2.h"
#include "search/C_PesquisaGlobal5Report.h"

namespace {

using alvor::data::Variant;

const QString kClientes =
    "SELECT C.CODIGO_CLIENTE AS CODIGO, C.RAZAO_SOCIAL AS RAZAO_SOCIAL, C.CIDADE AS CIDADE\n"
    "  FROM ALVOR_FIN.CLIENTE C\n"
    " WHERE UPPER(C.RAZAO_SOCIAL) LIKE :WordSearch";

const QString kRomaneios =
    "SELECT R.SEQUENCIAL_ROMANEIO AS ROMANEIO, TO_CHAR(R.DATA, 'DD/MM/YYYY') AS EMISSAO,\n"
    "       R.PLACA_VEICULO AS PLACA, F.NOME AS MOTORISTA\n"
    "  FROM ALVOR_VEN.ROMANEIO R, ALVOR_RH.FUNCIONARIO F\n"
    " WHERE F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA";

// A trip stays active until it is closed (its financial date is set).
const QString kRomaneiosAbertos =
    "SELECT 0 AS SEL, R.SEQUENCIAL_ROMANEIO AS ROMANEIO, TO_CHAR(R.DATA, 'DD/MM/YYYY') AS EMISSAO,\n"
    "       R.PLACA_VEICULO AS PLACA, F.NOME AS MOTORISTA, DECODE(R.DATA_FINANCEIRO, NULL, 1, 0) AS ATIVO\n"
    "  FROM ALVOR_VEN.ROMANEIO R, ALVOR_RH.FUNCIONARIO F\n"
    " WHERE F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA";

void mostra(const QString& texto) {
    alvor::forms::MessageService::instance().showMessage(texto, alvor::forms::MessageIcon::Information);
}

QString descreve(const Variant& valor) { return valor.isNull() ? QString("nada (Null)") : valor.toString(); }

void pesquisaClientes(TF_PesquisaGlobal& dialogo) {
    dialogo.Query.setSql(kClientes);
    dialogo.ResultField = 1;
    dialogo.WordSearch = true;
    const Variant escolhido = dialogo.Open();
    QString texto = "Cliente escolhido: " + descreve(escolhido);
    if (!escolhido.isNull()) {
        QStringList linha;
        for (const Variant& v : dialogo.Results) linha << v.toString();
        texto += "\nLinha: " + linha.join(" | ");
    }
    mostra(texto);
}

void pesquisaRomaneios(TF_PesquisaGlobal2& dialogo) {
    mostra("Romaneio escolhido: " + descreve(dialogo.Open(kRomaneios, 1, 4, 1, pgWordSearch)));
}

void escolheRomaneios(TF_PesquisaGlobal5Report& dialogo) {
    dialogo.parametrosPesquisa.Sql = kRomaneiosAbertos;
    dialogo.parametrosPesquisa.DefaultField = 4;
    dialogo.parametrosPesquisa.utilizaMultiplasSelecao = true;
    const std::unique_ptr<QStringList> escolhidos = dialogo.Open();
    mostra(!escolhidos             ? QString("Nenhuma escolha (a pesquisa foi cancelada).")
           : escolhidos->isEmpty() ? QString("Nenhum romaneio marcado.")
                                   : "Romaneios escolhidos: " + escolhidos->join(", "));
}

// Adds an entry that makes its dialog on first use (owned by the window) and
// runs `use` inside the exception dispatch.
template <typename Dialogo>
void entrada(QMainWindow& window, QMenu* menu, const QString& legenda, const QString& alias, void (*use)(Dialogo&)) {
    auto* dialogo = new Dialogo(&window);
    dialogo->Query.setDatabaseName(alias);
    alvor::forms::connectClick(menu->addAction(legenda), &window, [dialogo, use] { use(*dialogo); });
}

}  // namespace

void addSearchMenu(QMainWindow& window, const QString& alias) {
    QMenu* menu = window.menuBar()->addMenu("&Pesquisas");
    entrada<TF_PesquisaGlobal>(window, menu, "&Clientes (primeira geração)", alias, pesquisaClientes);
    entrada<TF_PesquisaGlobal2>(window, menu, "&Romaneios (segunda geração)", alias, pesquisaRomaneios);
    entrada<TF_PesquisaGlobal5Report>(window, menu, "Romaneios em &aberto (seleção múltipla)", alias, escolheRomaneios);
}
