// The consult window base: its toolbar buttons and the title-click sort.
#include "C_Consult_Form5.h"

#include <QFrame>
#include <QPrinter>
#include <QToolButton>

#include "barra_janela.h"
#include "clausulas_sql.h"
#include "platform/forms/application.h"
#include "platform/forms/screen_cursor.h"

using barra_janela::botaoDaBarra;
using barra_janela::Glifo;

TF_Consult_Form5::TF_Consult_Form5(QWidget* parent) : TF_Single_Form5(parent) {
    setObjectName("F_Consult_Form5");
    setWindowTitle("F_Consult_Form5");
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    B_Sair->setToolTip("Fechar a janela");

    ToolButton1 = barra_janela::divisor(ToolBar1, "ToolButton1");
    B_Localiza = botaoDaBarra(ToolBar1, "B_Localiza", "&Localizar", "Localiza um registro", Glifo::Localiza);
    b_detalhe = botaoDaBarra(ToolBar1, "b_detalhe", "&Detalhes", "Exibir detalhes do item selecionado", Glifo::Detalhe);
    b_imprime = botaoDaBarra(ToolBar1, "b_imprime", "&Imprime", "Imprimir os dados da consulta", Glifo::Imprime);
    b_grafico = botaoDaBarra(ToolBar1, "b_grafico", QString::fromUtf8("&Gráfico"),
                             QString::fromUtf8("Exibir o gráfico da consulta"), Glifo::Grafico);
    b_grafico->setVisible(false);
    alvor::forms::connectClick(B_Localiza, this, [this] { B_LocalizaClick(B_Localiza); });
    PrintDialog1 = std::make_unique<QPrinter>();
}

TF_Consult_Form5::~TF_Consult_Form5() = default;

void TF_Consult_Form5::B_LocalizaClick(QObject*) {
    if (QWidget* ativo = focusWidget()) ativo->clearFocus();
}

void TF_Consult_Form5::CliqueTitulo(const TColumn& Column) {
    alvor::forms::ScreenCursor espera(Qt::BusyCursor);  // the database-wait cursor
    TDataSource* dados = Column.Grid ? Column.Grid->DataSource() : nullptr;
    if (!dados) return;
    alvor::data::Query& query = dados->DataSet();
    clausulas_sql::ordenaPor(query, Column.FieldName);
    dados->Recarrega();  // changing the statement closed the query
    query.open();
}
