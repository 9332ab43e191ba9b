// Client declarations of the freight-management service for loads.
//
// Its description also declares 468 structured classes and 180 arrays and enumerations. Their
// members are not known to this module, so they are not declared here; only types whose members
// are known are. Types generated later from the description are added as more rows of the same
// kind, with no new code.
#include "declarations.h"

namespace alvor::webservices {

void registerWSCargas() {
    soap::Registry& registry = soap::Registry::instance();
    registry.registerInterface(freightInterface("WSCargas", "ICargas", freightOperations({
        "GerarEncaixeRetira", "AtualizarPLPeObejtoPostalCorreios", "RecebimentoBooking", "SolicitarPreCalculoCarga",
        "InformarRotaCarga", "IntegrarValePedagioCarga", "InformarDadosTransporteCarga", "InformarEmbarqueContainer",
        "GerarCarregamento", "AjustarDatasPedido", "CallbackIntegracaoBooking", "SalvarDocumentoTransporte",
        "AdicionarCargaCompleta", "EnviarCancelamentoCarga", "EnviarCargaDocumentos", "ConfirmarFrete",
        "InformarSeparacaoMercadoria", "SalvarNavioViagemDirecao", "AlterarQuantidadeContainerBooking",
        "BuscarCargasPorTransportador", "BuscarCargasPorTransportadorV2", "ConfirmarIntegracaoCargaTransportador",
        "EncerrarCarga", "BuscaTiposDeOperacao", "BuscarModelosVeiculares", "BuscarTiposDeCargaEmbarcador",
        "ConsultarCargaAtivaPorNumero", "AtualizarPedido", "AdicionarCarga", "AdicionarAgrupamentoDeCargas",
        "AgruparCargas", "AtualizarCarga", "AtualizarValorFrete", "AtualizarStatusPreCarga", "AtualizarRolagemCarga",
        "BuscarCarga", "BuscarCargasAgrupadasAguardandoIntegracao", "ConfirmarIntegracaoCargasAgrupadas",
        "BuscarSituacaoCarga", "BuscarDocumentacao", "BuscarDocumentacoesPendentesIntegracao",
        "BuscarCargasPendentesIntegracao", "BuscarCargasRedespachoPendenteIntegracao", "AdicionarPedido",
        "TransferirPedidoEntreCargas", "RemoverPedido", "ConfirmarIntegracaoCarga", "FecharCarga", "AverbarCarga",
        "BloquearCancelamentoCarga", "InformarSinitroAvariaCarga", "BuscarCargasAguardandoConfirmacaoCancelamento",
        "ConfirmarRecebimentoCancelamentoCarga", "SolicitarCancelamentoDaCarga",
        "SolicitarCancelamentoDosDocumentosDaCarga", "SolicitarCancelamentoDoPedido",
        "ConsultarDetalhesCancelamentoDaCarga", "ConsultarDetalhesCancelamentoDocumentosDaCarga",
        "ConsultarRateioFreteProdutos", "BuscarCargaPorCodigosIntegracao", "BuscarResumoCargaPorCodigosIntegracao",
        "BuscarCarregamentoEmMontagemPendenteIntegracao", "BuscarCarregamentosPendentesIntegracao", "BuscarPreCarga",
        "ConfirmarIntegracaoCarregamento", "ConfirmarIntegracaoCarregamentoEmMontagem", "VincularCargas",
        "BloquearCargaFilaCarregamento", "LiberarCargaFilaCarregamento", "LiberarEmissaoSemNFe",
        "SolicitarEnvioEmailDocumentosDaCarga", "ConfirmarImpressaoCarga",
        "ConfirmarIntegracaoCargaComCanhotosDigitalizados", "AlterarNumeroCarga", "RemoverOutrosNumerosCarga",
        "ConsultarCargaPedido", "InformarInicioViagemCarga", "BuscarCargasCanceladasPorTransportador",
        "ConfirmarIntegracaoCancelamentoTransportador", "BuscarDiarioBordo", "AlterarPedido",
        "AtualizarModeloVeicularCarga", "BuscarReciboValePedagio", "BuscarListaReciboValePedagio",
        "BuscarDocumentoCIOT", "ConsultarAlteracoesPedidosFinalizadas", "BuscarCargasComCanhotosDigitalizados",
        "CriarFaixaTemperatura", "AtualizarFaixaTemperatura", "BuscarEDINotfisCargas", "BuscarAgrupamentoCarga",
        "ConfirmarConsultaAlteracoesPedidosFinalizadas", "BuscarCargaPedidoDestinado", "BuscarDetalhesValePedagio",
        "ConfirmarIntegracaoCargaPedidoDestinado", "DisponibilizarCargaPedidosDestinadoParaSeparacao",
        "BuscarCargaPorTransportador", "SalvarProduto", "IniciarViagem", "FinalizarViagem",
        "AtualizarPrevisaoEntrega"})));

    // Every element of the booking types is required (always written).
    const QString carga = dataContract("Dominio.ObjetosDeValor.WebService.Carga");
    registry.registerClass({"WSCargas", "Booking2", "Booking", carga, {}, {}, true});
    registry.registerClass({"WSCargas", "BookingPortageFreight2", "BookingPortageFreight", carga, {}, {}, true});
}

}  // namespace alvor::webservices
