// The second-generation search dialog: the wrapped statement with its marker
// lines, a search that filters and stays open, the grid's Enter choosing.
#include "C_PesquisaGlobal2.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

#include "platform/forms/screen_cursor.h"

using alvor::data::Variant;
using namespace pesquisa;

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

namespace {

// The operators of ComboBox2 in this dialog's own order ("Contendo" first).
const QStringList kOperadoresContendoPrimeiro = {"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"};

}  // namespace

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent) :
    TPesquisaPorColuna(parent, "F_PesquisaGlobal2", kOperadoresContendoPrimeiro, BotaoDeBusca::NoPainel, "&Pesquisar",
                       "&Localizar") {}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() {
    if (F_PesquisaGlobal2 == this) F_PesquisaGlobal2 = nullptr;
}

Variant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                 pgStyle Style) {
    envolve("SELECT * FROM (", SQL, ")");

    FechaAoSair fechaAoSair{this};
    abreQuery();

    const bool busca = Style == pgWordSearch;
    Panel1->setVisible(busca);
    Pesquisar1->setEnabled(busca);
    if (busca) {
        preencheColunas();
        escolheColuna(DefaultField);
        escolheOperador(DefaultOperator);
    }

    return escolhe(ResultField);
}

void TF_PesquisaGlobal2::FormShow(QObject*) {
    if (Word_Search->isVisibleTo(this) && Word_Search->isEnabled()) Word_Search->setFocus();
}

// Whatever the number of rows found, the list stays open to choose from.
void TF_PesquisaGlobal2::B_PesquisaClick(QObject*) {
    alvor::forms::ScreenCursor ampulheta;
    escreveFiltro();
    abreQuery();
}

bool TF_PesquisaGlobal2::DBGrid1KeyDown(QObject*, int Key, Qt::KeyboardModifiers) {
    if (!eEnter(Key)) return false;
    OK1Click(OK1);
    return true;
}
