// The trip-closing statement run shared by the dialog and the command line.
#include "acerto_pasta_run.h"

#include "module/U_VariaveisGlobais.h"
#include "platform/data/query.h"

using alvor::data::DateTime;
using alvor::data::FieldType;
using alvor::data::Query;
using alvor::data::Variant;

// Key of the IN-clause key table that the trip-closing statements read.
static constexpr int chaveRomaneios = 1;

AcertoPastaRecusa::AcertoPastaRecusa(QString mensagem, AcertoPastaIcone icone, AcertoPastaControle foco) :
    std::runtime_error(mensagem.toStdString()), mensagem_(std::move(mensagem)), icone_(icone), foco_(foco) {}

// Blanks and control characters (line breaks included) cut from both ends.
static QString semBrancos(const QString& texto) {
    qsizetype inicio = 0, fim = texto.size();
    while (inicio < fim && texto.at(inicio).unicode() <= ' ') ++inicio;
    while (fim > inicio && texto.at(fim - 1).unicode() <= ' ') --fim;
    return texto.mid(inicio, fim - inicio);
}

static bool dataVazia(DateTime data) { return data.days <= 0; }

static void validaPeriodo(const AcertoPastaEscolha& escolha) {
    if (dataVazia(escolha.dataInicial) || dataVazia(escolha.dataFinal))
        throw AcertoPastaRecusa("Informar a Data Inicial e Final para emissão do relatório",
                                AcertoPastaIcone::Informacao, AcertoPastaControle::edtDataInicial);
    if (escolha.dataFinal < escolha.dataInicial)
        throw AcertoPastaRecusa("Data Inicial é maior que a Data Final", AcertoPastaIcone::Informacao,
                                AcertoPastaControle::edtDataFinal);
}

// Validates each typed packing list against the period (always the emission
// date) and stores it under the key; returns the TODOS_ROMANEIOS flag.
static int registraRomaneios(const AcertoPastaEscolha& escolha, Query& validaRomaneio) {
    if (semBrancos(escolha.romaneios.join("\r\n")).isEmpty()) return 1;
    int todos = 1;
    for (const QString& linha : escolha.romaneios) {
        if (semBrancos(linha).isEmpty()) continue;
        validaRomaneio.close();
        validaRomaneio.paramByName("sequencial_romaneio").setAsString(linha);
        validaRomaneio.paramByName("data_inicial").setAsDateTime(escolha.dataInicial);
        validaRomaneio.paramByName("data_final").setAsDateTime(escolha.dataFinal);
        validaRomaneio.open();
        if (validaRomaneio.isEmpty())
            throw AcertoPastaRecusa("Romaneio (" + linha + ") não cadastrado no periodo!", AcertoPastaIcone::Erro,
                                    AcertoPastaControle::edtRomaneio);
        InsereClausulaIn(chaveRomaneios, Variant(validaRomaneio.fieldByName("sequencial_romaneio").asInteger()));
        todos = 0;
    }
    return todos;
}

// Sets the parameters the statements share and opens `relatorio`.
static void abreRelatorio(Query& relatorio, const AcertoPastaEscolha& escolha, int todos) {
    relatorio.close();
    auto empresa = relatorio.paramByName("CODIGO_EMPRESA");
    empresa.setDataType(FieldType::Float);
    if (escolha.codigoEmpresa.isNullOrEmpty()) empresa.clear();
    else empresa.setAsFloat(escolha.codigoEmpresa.toDouble());
    relatorio.paramByName("DATA_INICIAL").setAsDateTime(escolha.dataInicial);
    relatorio.paramByName("DATA_FINAL").setAsDateTime(escolha.dataFinal);
    relatorio.paramByName("TODOS_ROMANEIOS").setAsInteger(todos);
    if (relatorio.findParam("IMPRIME_DATA_EMISSAO"))
        relatorio.paramByName("IMPRIME_DATA_EMISSAO").setAsString(escolha.tipoEmissao);
    relatorio.open();
}

AcertoPastaResultado ExecutaAcertoPasta(const AcertoPastaEscolha& escolha, const AcertoPastaQueries& consultas) {
    validaPeriodo(escolha);
    LimpaClausulaIn(chaveRomaneios);
    const int todos = registraRomaneios(escolha, consultas.validaRomaneio);
    const bool analitico = escolha.modoImpressao == 1;
    Query& relatorio = analitico ? consultas.relatorioAnalitico : consultas.relatorioSintetico;
    abreRelatorio(relatorio, escolha, todos);
    Query* cabecalho = nullptr;
    if (consultas.cabecalho && relatorio.isEmpty()) {
        cabecalho = consultas.cabecalho;
        abreRelatorio(*cabecalho, escolha, todos);
    }
    return {relatorio, analitico, todos, cabecalho};
}
