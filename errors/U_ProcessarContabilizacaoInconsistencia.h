// The accounting inconsistency list: the inconsistencies the ERP database
// recorded when an accounting posting failed, in a grid and on paper. Only
// the exception handler opens it, for one failed posting; its query runs as
// soon as the window is made.
#pragma once

#include <QString>

#include "framework/C_Form5.h"
#include "framework/DBGrid.h"
#include "platform/data/query.h"
#include "platform/report/report.h"

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    // Opens Q_Inconsistencia; a failing query raises out of the constructor.
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    QString sEmpresaContabil;  // the current company's name, for the printed header
    QString sPeriodoContabil;  // the period, for the printed header

    alvor::data::Query Q_Inconsistencia;
    TDataSource* DS_Inconsistencia = nullptr;
    QWidget* cxGrid1 = nullptr;
    TDBGrid* cxGrid1DBTableView1 = nullptr;
    TRodapeGrade* cxGrid1Rodape = nullptr;
    QFrame* ToolButton2 = nullptr;  // divider before B_Imprime
    QToolButton* B_Imprime = nullptr;

    alvor::report::QueryPipeline Q_Relatorio;
    alvor::report::Report Relatorio{QStringLiteral("Relatorio")};
    alvor::report::Label* pplbEmpresa = nullptr;
    alvor::report::Label* pplbPeriodo = nullptr;

    // Event handlers.
    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    virtual void B_ImprimeClick(QObject* Sender);
    void RelatorioBeforePrint();

private:
    void criaGrade();
    void criaRelatorio();
};

// The window while the exception handler lists one failed posting.
extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;
