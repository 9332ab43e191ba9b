// The trip-closing statement dialog ("Demonstrativo Fechamento Viagem"): the
// user picks a company, a period (of the trips' emission or closing date),
// optionally the packing lists, and the layout, then previews or prints the
// statement. Validation, the key table and the statement's parameters are the
// shared run (acerto_pasta_run.h); the layouts are AcertoPastaLayouts.
#pragma once

#include <QGroupBox>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "framework/C_Print_Form5.h"
#include "platform/data/datetime.h"
#include "platform/data/query.h"
#include "platform/data/variant.h"

class AcertoPastaLayouts;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QToolButton;
namespace alvor::report {
class Report;
}

// A masked date box holding a date only; an empty or incomplete date reads
// as 0, which the dialog treats as no date.
class TDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDateEdit(QWidget* parent = nullptr);
    alvor::data::DateTime date() const;
    void setDate(alvor::data::DateTime value);  // 0 or less clears the box
};

// Radio buttons in columns, each item with a caption and a value.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QStringList& captions, const QStringList& values, QWidget* parent = nullptr);
    int itemIndex() const;  // -1 when none is selected
    void setItemIndex(int index);
    QString value() const;    // of the selected item; empty when none
    QString caption() const;  // of the selected item; empty when none
    QRadioButton* button(int index) const { return buttons_.at(index); }

private:
    std::vector<QRadioButton*> buttons_;
    QStringList captions_;
    QStringList values_;
};

class TF_RAcertoPastaFechamentoViagem : public TF_Print_Form5 {
    Q_OBJECT
public:
    explicit TF_RAcertoPastaFechamentoViagem(QWidget* parent = nullptr);
    ~TF_RAcertoPastaFechamentoViagem() override;

    // Controls.
    QLabel* lblEmpresa = nullptr;
    QComboBox* cmbEmpresa = nullptr;  // items are Q_Empresa's rows, in its order
    QLabel* lblPeriodo = nullptr;
    TDateEdit* edtDataInicial = nullptr;
    TDateEdit* edtDataFinal = nullptr;
    TRadioGroup* rdgTipoEmissao = nullptr;
    QLabel* lblRomaneio = nullptr;
    QPlainTextEdit* edtRomaneio = nullptr;
    QToolButton* btnRomaneio = nullptr;
    TRadioGroup* rdgModoImpressao = nullptr;
    QLabel* imgVerde = nullptr;  // hidden holders of the settlement marks
    QLabel* imgVermelho = nullptr;

    alvor::data::Query Q_Empresa;
    alvor::data::Query Q_ValidaRomaneio;
    alvor::data::Query Q_RelatorioAnalitico;
    alvor::data::Query Q_RelatorioSintetico;
    alvor::data::Query Q_CabecalhoRelatorio;  // header values of a run without rows

    alvor::report::Report& ppRelatorioAnalitico();
    alvor::report::Report& ppRelatorioSintetico();

    // cmbEmpresa's key value: the chosen company's CODIGO_EMPRESA, or Null.
    alvor::data::Variant EmpresaEscolhida() const;
    // Chooses the company with this code (none when no row has it) and moves
    // Q_Empresa to its row.
    void EscolheEmpresa(const alvor::data::Variant& codigo);

    // Event handlers.
    void FormShow(QObject* Sender) override;
    void B_VisualizaClick(QObject* Sender) override;
    virtual void btnRomaneioClick(QObject* Sender);
    virtual void edtRomaneioKeyDown(QObject* Sender, int Key, Qt::KeyboardModifiers Shift);
    void ppRelatorioAnaliticoBeforePrint();
    void ppRelatorioSinteticoBeforePrint();
    void ppHeaderBand1BeforePrint();
    void ppHeaderBand2BeforePrint();
    void ppDetailBand1BeforePrint();

    // The picker's statement: the trips of the company (all when its code is
    // 0) emitted in the period that carry at least one invoice.
    static QString SqlDosRomaneios(const QString& codigoEmpresa, alvor::data::DateTime inicial,
                                   alvor::data::DateTime final_);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void criaControles();
    void ligaRelatorios();
    void carregaEmpresas();
    QString codigoDaEmpresaAtual();
    void emiteRelatorio(QObject* Sender, alvor::report::Report& relatorio);

    std::unique_ptr<AcertoPastaLayouts> layouts_;
    std::vector<alvor::data::Variant> codigosEmpresa_;
};

// The dialog made by the latest call of Ex_F_RAcertoPastaFechamentoViagem.
extern TF_RAcertoPastaFechamentoViagem* F_RAcertoPastaFechamentoViagem;
