// The global search dialog: the wrapped statement with its WHERE and ORDER BY
// marker lines, ROWID as a hidden key column, and a search that picks a
// single row found by itself.
#include "C_PesquisaGlobal5.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

#include "framework/clausulas_sql.h"
#include "platform/forms/screen_cursor.h"

using alvor::data::Variant;
using namespace pesquisa;

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

namespace {

bool eRowid(const QString& campo) { return campo.toUpper() == "ROWID"; }

}  // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent) :
    TPesquisaPorColuna(parent, "F_PesquisaGlobal5", kOperadores, BotaoDeBusca::NaBarra, "&Localizar", "Localizar") {}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() {
    if (F_PesquisaGlobal5 == this) F_PesquisaGlobal5 = nullptr;
}

Variant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                 pgStyle Style, const QString& OrderField) {
    envolve("SELECT * FROM (", SQL, ")");
    if (!OrderField.trimmed().isEmpty())
        Query.addLine("ORDER BY " + clausulas_sql::identificadorSql(OrderField.trimmed()));

    FechaAoSair fechaAoSair{this};
    abreQuery();

    const bool busca = Style == pgWordSearch;
    B_Localiza->setVisible(busca);
    Panel1->setVisible(busca);
    Pesquisar1->setEnabled(busca);
    if (busca) {
        preencheColunas();
        int posicaoRowid = -1;
        for (int i = 0; i < ComboBox1->count(); ++i)
            if (eRowid(ComboBox1->itemText(i))) posicaoRowid = i;
        escolheColuna(DefaultField);
        removeColuna(posicaoRowid);
        escolheOperador(DefaultOperator);
        Tag = 1;
    } else {
        Tag = 0;
    }

    return escolhe(ResultField);
}

bool TF_PesquisaGlobal5::colunaOculta(const QString& campo) const { return eRowid(campo); }

void TF_PesquisaGlobal5::FormShow(QObject*) { focaPalavraOuGrade(); }

void TF_PesquisaGlobal5::B_LocalizaClick(QObject*) {
    {
        alvor::forms::ScreenCursor ampulheta;
        escreveFiltro();
        abreQuery();
    }
    escolheSeUnica();
}
