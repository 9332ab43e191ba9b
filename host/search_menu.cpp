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

const QString kCustomers =
    "SELECT C.CODIGO_CLIENTE AS CODIGO, C.RAZAO_SOCIAL AS RAZAO_SOCIAL, C.CIDADE AS CIDADE\n"
    "  FROM ALVOR_FIN.CLIENTE C\n"
    " WHERE UPPER(C.RAZAO_SOCIAL) LIKE :WordSearch";

const QString kTrips =
    "SELECT R.SEQUENCIAL_ROMANEIO AS ROMANEIO, TO_CHAR(R.DATA, 'DD/MM/YYYY') AS EMISSAO,\n"
    "       R.PLACA_VEICULO AS PLACA, F.NOME AS MOTORISTA\n"
    "  FROM ALVOR_VEN.ROMANEIO R, ALVOR_RH.FUNCIONARIO F\n"
    " WHERE F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA";

// A trip stays active until it is closed (its financial date is set).
const QString kOpenTrips =
    "SELECT 0 AS SEL, R.SEQUENCIAL_ROMANEIO AS ROMANEIO, TO_CHAR(R.DATA, 'DD/MM/YYYY') AS EMISSAO,\n"
    "       R.PLACA_VEICULO AS PLACA, F.NOME AS MOTORISTA, DECODE(R.DATA_FINANCEIRO, NULL, 1, 0) AS ATIVO\n"
    "  FROM ALVOR_VEN.ROMANEIO R, ALVOR_RH.FUNCIONARIO F\n"
    " WHERE F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA";

void inform(const QString& text) {
    alvor::forms::MessageService::instance().showMessage(text, alvor::forms::MessageIcon::Information);
}

QString describe(const Variant& value) { return value.isNull() ? QString("nada (Null)") : value.toString(); }

void searchCustomers(TF_PesquisaGlobal& dialog) {
    dialog.Query.setSql(kCustomers);
    dialog.ResultField = 1;
    dialog.WordSearch = true;
    const Variant chosen = dialog.Open();
    QString text = "Cliente escolhido: " + describe(chosen);
    if (!chosen.isNull()) {
        QStringList row;
        for (const Variant& v : dialog.Results) row << v.toString();
        text += "\nLinha: " + row.join(" | ");
    }
    inform(text);
}

void searchTrips(TF_PesquisaGlobal2& dialog) {
    inform("Romaneio escolhido: " + describe(dialog.Open(kTrips, 1, 4, 1, pgWordSearch)));
}

void pickOpenTrips(TF_PesquisaGlobal5Report& dialog) {
    dialog.parametrosPesquisa.Sql = kOpenTrips;
    dialog.parametrosPesquisa.DefaultField = 4;
    dialog.parametrosPesquisa.utilizaMultiplasSelecao = true;
    const std::unique_ptr<QStringList> picked = dialog.Open();
    inform(!picked             ? QString("Nenhuma escolha (a pesquisa foi cancelada).")
           : picked->isEmpty() ? QString("Nenhum romaneio marcado.")
                               : "Romaneios escolhidos: " + picked->join(", "));
}

// Adds an entry that makes its dialog on first use (owned by the window) and
// runs `use` inside the exception dispatch.
template <typename Dialog>
void addEntry(QMainWindow& window, QMenu* menu, const QString& caption, const QString& alias, void (*use)(Dialog&)) {
    auto* dialog = new Dialog(&window);
    dialog->Query.setDatabaseName(alias);
    alvor::forms::connectClick(menu->addAction(caption), &window, [dialog, use] { use(*dialog); });
}

}  // namespace

void addSearchMenu(QMainWindow& window, const QString& alias) {
    QMenu* menu = window.menuBar()->addMenu("&Pesquisas");
    addEntry<TF_PesquisaGlobal>(window, menu, "&Clientes (primeira geração)", alias, searchCustomers);
    addEntry<TF_PesquisaGlobal2>(window, menu, "&Romaneios (segunda geração)", alias, searchTrips);
    addEntry<TF_PesquisaGlobal5Report>(window, menu, "Romaneios em &aberto (seleção múltipla)", alias, pickOpenTrips);
}
