// The two printed layouts of the trip-closing statement: the analytic one
// (one line per invoice, grouped by trip) and the synthetic one (one line per
// trip), with the five event handlers that fill in the company logo, the
// period caption and the per-invoice settlement mark. The trip-closing dialog
// owns one instance per dialog; the command-line renderer owns its own.
#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "platform/report/report.h"

namespace alvor::data {
class Query;
}

class AcertoPastaLayouts {
public:
    // The company's logo, or none (the dialog passes LogotipoEmpresa).
    using LogoProvider = std::function<std::optional<QImage>()>;
    // The caption of the selected date kind: "Emissão" or "Fechamento".
    using PeriodCaptionProvider = std::function<QString()>;

    enum class Layout { Analitico, Sintetico };

    AcertoPastaLayouts(LogoProvider companyLogo, PeriodCaptionProvider periodCaption);
    AcertoPastaLayouts(const AcertoPastaLayouts&) = delete;
    AcertoPastaLayouts& operator=(const AcertoPastaLayouts&) = delete;

    alvor::report::Report& ppRelatorioAnalitico() { return analytic_; }
    alvor::report::Report& ppRelatorioSintetico() { return synthetic_; }
    alvor::report::Report& report(Layout layout) { return layout == Layout::Analitico ? analytic_ : synthetic_; }

    // The pipelines ppBDERelatorioAnalitico / ppBDESintetico: the open query
    // each layout prints. The analytic one is also where the detail handler
    // reads IMPRIME_BOLETO of the line being printed.
    void setData(Layout layout, alvor::report::DataPipeline* pipeline);

    // Event handlers bound to the reports.
    void ppRelatorioAnaliticoBeforePrint();
    void ppRelatorioSinteticoBeforePrint();
    void ppHeaderBand1BeforePrint();
    void ppHeaderBand2BeforePrint();
    void ppDetailBand1BeforePrint();

    // Components the handlers work on.
    alvor::report::Image& ppImage1() { return *ppImage1_; }
    alvor::report::Image& ppImage2() { return *ppImage2_; }
    alvor::report::Image& ppImagemBoleto() { return *ppImagemBoleto_; }
    alvor::report::Label& ppLblPeriodoAnalitico() { return *ppLblPeriodoAnalitico_; }
    alvor::report::Label& ppLblEmissaoSintetico() { return *ppLblEmissaoSintetico_; }

    // The settlement marks: 40 by 40 pixels, 24 bits, a circular dark green
    // (0, 102, 0) and red (255, 0, 0) mark on white.
    const std::shared_ptr<const QImage>& imgVerde() const { return imgVerde_; }
    const std::shared_ptr<const QImage>& imgVermelho() const { return imgVermelho_; }

private:
    void buildAnalytic();
    void buildSynthetic();
    void loadLogoOnce(alvor::report::Image& logo);

    LogoProvider companyLogo_;
    PeriodCaptionProvider periodCaption_;
    std::shared_ptr<const QImage> imgVerde_;
    std::shared_ptr<const QImage> imgVermelho_;
    alvor::report::Report analytic_{QStringLiteral("ppRelatorioAnalitico")};
    alvor::report::Report synthetic_{QStringLiteral("ppRelatorioSintetico")};
    alvor::report::DataPipeline* analyticRows_ = nullptr;
    // Where the analytic rows hold IMPRIME_BOLETO, looked up at the first line of
    // each printing (-2: not yet; -1: absent).
    qsizetype bankSlipIndex_ = -2;
    alvor::report::Image* ppImage1_ = nullptr;
    alvor::report::Image* ppImage2_ = nullptr;
    alvor::report::Image* ppImagemBoleto_ = nullptr;
    alvor::report::Label* ppLblPeriodoAnalitico_ = nullptr;
    alvor::report::Label* ppLblEmissaoSintetico_ = nullptr;
};

// The rows a layout prints: those of the open statement and, when it has
// none, the run's header values (company, period, packing lists, user) from
// `header`, so the page header and footer still name what was asked for.
class AcertoPastaDados : public alvor::report::QueryPipeline {
public:
    AcertoPastaDados(alvor::data::Query& statement, alvor::data::Query* header);
    std::vector<alvor::data::Variant> valuesWithoutRows() const override;

private:
    alvor::data::Query* header_;
};

// A layout attached to its statement for one print; detached again when it
// goes out of scope, whichever way the print ended.
class AcertoPastaLigacao {
public:
    AcertoPastaLigacao(AcertoPastaLayouts& layouts, AcertoPastaLayouts::Layout layout, alvor::data::Query& statement,
                       alvor::data::Query* header = nullptr);
    ~AcertoPastaLigacao();
    AcertoPastaLigacao(const AcertoPastaLigacao&) = delete;
    AcertoPastaLigacao& operator=(const AcertoPastaLigacao&) = delete;
    alvor::report::Report& report() { return layouts_.report(layout_); }

private:
    AcertoPastaLayouts& layouts_;
    AcertoPastaLayouts::Layout layout_;
    AcertoPastaDados rows_;
};

// Prints a layout over its open query (and, when it has no rows, the run's
// header values) into one device.
void renderAcertoPasta(AcertoPastaLayouts& layouts, AcertoPastaLayouts::Layout layout, alvor::data::Query& query,
                       alvor::report::Device& device, alvor::data::Query* header = nullptr);

// Prints a layout over its open query into a PDF file (the statement command
// of the `alvor` tool). Throws alvor::report::ReportError.
void renderAcertoPastaPdf(AcertoPastaLayouts& layouts, AcertoPastaLayouts::Layout layout, alvor::data::Query& query,
                          const QString& fileName, alvor::data::Query* header = nullptr);
// Prints a layout over its open query on a printer, with the print dialog
// when showPrintDialog; false when the user cancelled it.
bool printAcertoPasta(AcertoPastaLayouts& layouts, AcertoPastaLayouts::Layout layout, alvor::data::Query& query,
                      bool showPrintDialog = true, alvor::data::Query* header = nullptr);
