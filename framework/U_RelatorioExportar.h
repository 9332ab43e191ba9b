// The export dialog: the user picks the format (workbook or PDF) and the
// file, and "Salvar" exports the opener's query or report through a private
// report dialog base that lives as long as the dialog and is never shown.
// The dialog stays open after an export; it closes with Sair or Esc.
#pragma once

#include <memory>

#include "C_Consult_Form5.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TF_Print_Form5;

namespace alvor::data {
class Query;
}
namespace alvor::report {
class Report;
}

class TF_RelatorioExportar : public TF_Consult_Form5 {
    Q_OBJECT
public:
    explicit TF_RelatorioExportar(QWidget* parent = nullptr);
    ~TF_RelatorioExportar() override;

    QLabel* Label1 = nullptr;
    QComboBox* cxComboFormaExportar = nullptr;  // "Excel" (0) or "PDF" (1); editable
    QLabel* Label11 = nullptr;
    QLineEdit* caminho = nullptr;
    QToolButton* b_arquivo = nullptr;  // opens the save dialog

    // Set by the opener.
    alvor::data::Query* Q_Registro = nullptr;
    alvor::report::Report* ppRelatorio = nullptr;
    int NumeroTotalColunas = 0;  // kept only: the workbook export writes every field

    void FormShow(QObject* Sender) override;
    void FormDestroy(QObject* Sender) override;
    void b_arquivoClick(QObject* Sender);
    void B_LocalizaClick(QObject* Sender) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void criaControles();
    // The format picked: the combo's item whose text matches what it shows,
    // -1 for a typed text that matches none (which exports to PDF).
    int formatoEscolhido() const;
    bool ehAtalhoDeSalvar(QObject* watched, QEvent* event) const;

    std::unique_ptr<TF_Print_Form5> relatorio_;
};
