// Client declarations of the freight-management service for invoices (NF-e).
//
// Its description also declares 174 structured classes, 30 arrays and 50 enumerations. Their
// members are not known to this module, so they are not declared here; only types whose members
// are known are. Types generated later from the description are added as more rows of the same
// kind, with no new code.
#include "declarations.h"

namespace alvor::webservices {

void registerWSNFe() {
    soap::Registry::instance().registerInterface(
        freightInterface("WSNFe", "INFe",
                         freightOperations({"BuscarNotasFiscaisVinculadas",
                                            "EnviarStreamImagemCanhoto",
                                            "EnviarImagemCanhotoLeituraOCR",
                                            "EnviarImagemCanhoto",
                                            "BuscarCargasAguardandoNotasFiscais",
                                            "ConfirmarRecebimentoCargaAguardandoNotasFiscais",
                                            "EnviarArquivoXMLNFe",
                                            "IntegrarNotasFiscais",
                                            "IntegrarNotasFiscaisComAverbacaoeValePedagio",
                                            "IntegrarNotaFiscal",
                                            "InformarCancelamentoNotaFiscal",
                                            "IntegrarNotaFiscalPorPedido",
                                            "SolicitarNotasFiscais",
                                            "BuscarCanhotosAvulsos",
                                            "BuscarNotasFiscaisComRecebimentoConfirmadoNoDestinatario",
                                            "ConfirmarRecebimentoNotaFiscalComRecebimentoConfirmadoNoDestinatario",
                                            "ExcluirNotaFiscalPorChave",
                                            "ExcluirNotaFiscal",
                                            "RemoverNotaFiscal",
                                            "InformarNotasFiscaisPorNumeroControle",
                                            "InformarDadosContabeisNotaFiscal",
                                            "IntegrarDadosNotasFiscais",
                                            "EnviarStreamImagemOcorrencia",
                                            "EnviarDigitalizacaoCanhoto",
                                            "EnviarImagemOcorrencia",
                                            "BuscarCanhotosNotasFiscaisDigitalizados",
                                            "ConfirmarIntegracaoDigitalizacaoCanhotoNotasFiscais",
                                            "BuscarCanhoto",
                                            "BuscarCanhotoPorChaveNFe",
                                            "SolicitarCancelamentoDoPedido",
                                            "EnvioNFeColeta",
                                            "BuscarNotasPorNumeroCarga",
                                            "EnviarXMLNotaFiscal",
                                            "VincularNotaFiscal"})));
}

}  // namespace alvor::webservices
