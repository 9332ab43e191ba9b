// Client declarations of the freight-management service for transport documents (CT-e).
//
// Its description also declares 238 structured classes and 49 arrays and 62 enumerations in all.
// The members of most are not known to this module, so they are declared by name only (or not at
// all); the members declared below are the known ones. Types generated later from the description
// are added as more rows of the same kind, with no new code.
#include "declarations.h"

namespace alvor::webservices {

namespace {

using soap::ClassInfo;
using soap::PropertyInfo;

QString cteNamespace() { return dataContract("Dominio.ObjetosDeValor.Embarcador.CTe"); }
QString enumNamespace() { return dataContract("Dominio.ObjetosDeValor.Embarcador.Enumeradores"); }
QString envelopeNamespace() { return dataContract("SGT.WebService"); }
QString freightNamespace() { return dataContract("Dominio.ObjetosDeValor.WebService.Carga"); }

// Elements of the freight types are optional unless a type says otherwise.
PropertyInfo optional(const char* name, TypeRef type, const char* itemName = "") {
    return {QLatin1String(name), type, true, QLatin1String(itemName)};
}

// The envelope every operation returns; `payload` is its "Objeto".
ClassInfo resultEnvelope(const char* className, const char* xmlName, TypeRef payload) {
    return {"WSCTe",
            QLatin1String(className),
            QLatin1String(xmlName),
            envelopeNamespace(),
            {},
            {optional("CodigoMensagem", scalar(ValueKind::Integer)), optional("DataRetorno", scalar(ValueKind::String)),
             optional("Mensagem", scalar(ValueKind::String)), optional("Objeto", payload),
             optional("Status", scalar(ValueKind::Boolean))},
            false};
}

ClassInfo byNameOnly(const char* className, const char* xmlName, const QString& ns, const char* baseClass = "") {
    return {"WSCTe", QLatin1String(className), QLatin1String(xmlName), ns, QLatin1String(baseClass), {}, true};
}

std::vector<soap::OperationInfo> operations() {
    return freightOperations(
        {"BuscarAverbacaoCTes",
         "BuscarCTes",
         "BuscarCTesTk",
         "BuscarCTesPorCarga",
         "BuscarCTesPorOcorrencia",
         "BuscarCTesPorBoleto",
         "BuscarCTesPorPeriodo",
         "BuscarCTesPorPeriodoTk",
         "BuscarCTesComplementaresAguardandoIntegracao",
         "ConfirmarIntegracaoCTeComplementar",
         "GerarCCe",
         "EnviarCCe",
         "ConfirmarRecebimentoCancelamentoCTeComplementar",
         "BuscarCTePorProtocolo",
         "InformarPrevisaoPagamentoCTe",
         "ConfirmarPagamentoCTe",
         "BuscarProtocoloCTesCanceladosAguardandoConfirmacaoConsulta",
         "BuscarTitulosPorPeriodo",
         "BuscarCTeCanceladoPorProtocolo",
         "ConfirmarConsultaCTeCancelado",
         "BuscarOutrosDocsPorPeriodo",
         "BuscarFaturaCTes",
         "QuitarTituloCTe",
         "BuscarFaturasCTePorProtocolo",
         "BuscarNotaFiscal",
         "BuscarCTesFaturadosPendenteDeIntegracao",
         "ConfirmarIntegracaoCTeFaturado",
         "VerificarSituacaoCTe",
         "EnviarArquivoXMLCTe",
         "AnularCTe",
         "IntegrarDadosCTesAnteriores",
         "IntegrarCTesAnteriores",
         "ReemitirCTesRejeitados",
         "RetornarIntegracaoPagamento",
         "BuscarCTePorChave",
         "EnviarCTeAnterior",
         "EnviarDadosAverbacao",
         "BuscarDadosAverbacao",
         "SalvarDadosDoMercante",
         "IntegrarDadosCTeAnteriores",
         "RealizarAnulacaoGerencial",
         "EnviarCTe"},
        {
            {"BuscarCTes",
             {freightParameter("protocolo", object("Protocolos2"), freightNamespace()),
              freightParameter("tipoDocumentoRetorno", enumeration("TipoDocumentoRetorno"), enumNamespace()),
              freightParameter("inicio", scalar(ValueKind::Integer)),
              freightParameter("limite", scalar(ValueKind::Integer))},
             object("RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2")},
            {"EnviarArquivoXMLCTe",
             {freightParameter("arquivo", object("StreamBody"), messageNamespace())},
             object("RetornoOfstring2")},
            {"QuitarTituloCTe",
             {freightParameter("codigoTitulo", scalar(ValueKind::Integer)),
              freightParameter("dataPagamento", scalar(ValueKind::String)),
              freightParameter("observacao", scalar(ValueKind::String)),
              freightParameter("valorAcrescimo", scalar(ValueKind::Decimal)),
              freightParameter("valorDesconto", scalar(ValueKind::Decimal))},
             object("RetornoOfboolean2")},
        });
}

}  // namespace

void registerWSCTe() {
    soap::Registry& registry = soap::Registry::instance();
    registry.registerInterface(freightInterface("WSCTe", "ICTe", operations()));

    registry.registerArray({"WSCTe", "ArrayOfCTe", object("CTe2"), cteNamespace()});
    registry.registerArray({"WSCTe", "ArrayOfstring", scalar(ValueKind::String), serializationArrays()});

    const ClassInfo classes[] = {
        // Two different XML types named "CTe", hence the numbers.
        byNameOnly("CTe2", "CTe", cteNamespace()),
        byNameOnly("CTe3", "CTe", dataContract("Dominio.ObjetosDeValor.WebService.CTe")),
        // The type "CamposCCe" and the element of the same name derived from it.
        byNameOnly("CamposCCe2", "CamposCCe", cteNamespace()),
        byNameOnly("CamposCCe", "CamposCCe", cteNamespace(), "CamposCCe2"),
        byNameOnly("Protocolos2", "Protocolos", freightNamespace()),
        byNameOnly("StreamBody", "StreamBody", messageNamespace()),
        byNameOnly("Banco2", "Banco", cteNamespace()),
        byNameOnly("Pessoa2", "Pessoa", cteNamespace()),
        {"WSCTe",
         "DadosBancarios2",
         "DadosBancarios",
         cteNamespace(),
         {},
         {optional("Agencia", scalar(ValueKind::String)), optional("Banco", object("Banco2")),
          optional("DigitoAgencia", scalar(ValueKind::String)), optional("NumeroConta", scalar(ValueKind::String)),
          optional("PortadorConta", object("Pessoa2")), optional("TipoContaBanco", enumeration("TipoContaBanco"))},
         false},
        // The list page of CT-e; its generated name carries a suffix of the
        // type arguments' namespaces that the envelope's name does not show.
        {"WSCTe",
         "PaginacaoOfCTe",
         "PaginacaoOfCTe",
         envelopeNamespace(),
         {},
         {optional("Itens", arrayOf("ArrayOfCTe"), "CTe"),
          optional("NumeroTotalDeRegistro", scalar(ValueKind::Integer))},
         false},
        resultEnvelope("RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2",
                       object("PaginacaoOfCTe")),
        resultEnvelope("RetornoOfstring2", "RetornoOfstring", scalar(ValueKind::String)),
        resultEnvelope("RetornoOfboolean2", "RetornoOfboolean", scalar(ValueKind::Boolean)),
    };
    for (const ClassInfo& info : classes) registry.registerClass(info);

    // Values of TipoContaBanco and TipoDocumentoRetorno are not known here.
    registry.registerEnumeration({"WSCTe", "TipoContaBanco", enumNamespace(), {}});
    registry.registerEnumeration({"WSCTe", "TipoDocumentoRetorno", enumNamespace(), {}});
    registry.registerEnumeration({"WSCTe", "TipoAmbiente", enumNamespace(), {"Nenhum", "Producao", "Homologacao"}});
}

}  // namespace alvor::webservices
