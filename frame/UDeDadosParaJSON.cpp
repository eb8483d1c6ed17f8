#include "frame/UDeDadosParaJSON.h"

#include <initializer_list>

namespace frame {

const TListaMapeamento* CamposBoleto = nullptr;
const TListaMapeamento* CamposImpressao = nullptr;
const TListaMapeamento* CamposCedente = nullptr;
const TListaMapeamento* CamposConta = nullptr;
const TListaMapeamento* CamposConvenio = nullptr;

namespace {

struct Listas {
    TListaMapeamento boleto, impressao, cedente, conta, convenio;
};
// Made on first use, so that it outlives whatever static object of the library frees the lists at
// unload.
std::unique_ptr<Listas>& armazem() {
    static std::unique_ptr<Listas> listas;
    return listas;
}

using T = TJSONTipoCampo;

struct Par {
    const char* coluna;
    const char* api;
};

struct Chave {
    const char* chave;
    T tipo;
};

// Keys are the service's field names; the mapping itself carries no names.
void porChave(TListaMapeamento& lista, std::initializer_list<Chave> chaves) {
    for (const auto& c : chaves)
        lista.AddObject(c.chave, std::make_unique<TDeDadosParaJSON>("", "", c.tipo));
}

} // namespace

int TListaMapeamento::IndexOf(std::string_view key) const {
    for (size_t i = 0; i < itens_.size(); ++i)
        if (itens_[i].first == key) return static_cast<int>(i);
    return -1;
}

void TListaMapeamento::AddObject(std::string key, std::unique_ptr<TDeDadosParaJSON> mapping) {
    itens_.emplace_back(std::move(key), std::move(mapping));
}

void IniciaDeDadosParaJSON() {
    auto& listas = armazem();
    if (listas) return;
    listas = std::make_unique<Listas>();

    static const Par boleto[] = {
        {"LOCAL_PAGAMENTO", "TituloLocalPagamento"},
        {"CONTA_CORRENTE_DEFAULT", "CedenteContaNumero"},
        {"DIGITO_CONTA_CORRENTE_DEFAULT", "CedenteContaNumeroDV"},
        {"ID_ESPECIE_COBRANCA", "CedenteConvenioNumero"},
        {"CODIGO_BANCO", "CedenteContaCodigoBanco"},
        {"CNPJ_CLIENTE", "SacadoCPFCNPJ"},
        {"EMAIL_FINANCEIRO", "SacadoEmail"},
        {"ENDERECO_NUMERO_PLUGBOLETO", "SacadoEnderecoNumero"},
        {"BAIRRO", "SacadoEnderecoBairro"},
        {"CEP", "SacadoEnderecoCep"},
        {"CIDADE", "SacadoEnderecoCidade"},
        {"COMPLEMENTO_CEDENTE", "SacadoEnderecoComplemento"},
        {"ENDERECO", "SacadoEnderecoLogradouro"},
        {"SacadoEnderecoPais", "SacadoEnderecoPais"},
        {"UF", "SacadoEnderecoUf"},
        {"NOME_CLIENTE", "SacadoNome"},
        {"SacadoTelefone", "SacadoTelefone"},
        {"SacadoCelular", "SacadoCelular"},
        {"DATA_EMISSAO", "TituloDataEmissao"},
        {"DATA_VENCIMENTO", "TituloDataVencimento"},
        {"NUMERO_TITULO_BANCO", "TituloNossoNumero"},
        {"NUMERO_TITULO", "TituloNumeroDocumento"},
        {"VALOR", "TituloValor"},
        {"ACEITE_COBRANCA", "TituloAceite"},
        {"TituloDocEspecie", "TituloDocEspecie"},
        {"", "TituloCodDesconto"},
        {"DATA_DESCONTO", "TituloDataDesconto"},
        {"DESCONTO", "TituloValorDescontoTaxa"},
        {"", "TituloCodDesconto2"},
        {"", "TituloDataDesconto2"},
        {"", "TituloValorDescontoTaxa2"},
        {"", "TituloCodigoJuros"},
        {"", "TituloDataJuros"},
        {"", "TituloValorJuros"},
        {"TituloCodigoMulta", "TituloCodigoMulta"},
        {"TituloDataMulta", "TituloDataMulta"},
        {"MULTA", "TituloValorMultaTaxa"},
        {"TituloCodProtesto", "TituloCodProtesto"},
        {"DIAS_PROTESTO", "TituloPrazoProtesto"},
        {"", "TituloCodBaixaDevolucao"},
        {"", "TituloPrazoBaixa"},
        {"", "TituloSacadorAvalista"},
        {"", "TituloSacadorAvalistaEndereco"},
        {"", "TituloSacadorAvalistaCidade"},
        {"", "TituloSacadorAvalistaCEP"},
        {"", "TituloSacadorAvalistaUF"},
        {"", "TituloInscricaoSacadorAvalista"},
        {"", "TituloEmissaoBoleto"},
        {"", "TituloCategoria"},
        {"", "TituloPostagemBoleto"},
        {"", "TituloCodEmissaoBloqueto"},
        {"", "TituloOutrosAcrescimos"},
        {"", "TituloInformacoesAdicionais"},
        {"", "TituloInstrucoes"},
        {"", "TituloParcela"},
        {"", "TituloVariacaoCarteira"},
        {"", "TituloCodigoReferencia"},
        {"", "TituloTipoCobranca"},
    };
    for (const auto& p : boleto) {
        const T tipo = std::string_view(p.coluna) == "VALOR" ? T::tpMoney : T::tpString;
        listas->boleto.AddObject(p.coluna, std::make_unique<TDeDadosParaJSON>(p.coluna, p.api, tipo));
    }

    listas->impressao.AddObject(
        "TIPO_IMPRESSAO_PLUGBOLETO",
        std::make_unique<TDeDadosParaJSON>("TIPO_IMPRESSAO_PLUGBOLETO", "TipoImpressao", T::tpInteger));

    porChave(listas->cedente, {{"CedenteRazaoSocial", T::tpString},
                               {"CedenteNomeFantasia", T::tpString},
                               {"CedenteCPFCNPJ", T::tpString},
                               {"CedenteEnderecoLogradouro", T::tpString},
                               {"CedenteEnderecoNumero", T::tpString},
                               {"CedenteEnderecoComplemento", T::tpString},
                               {"CedenteEnderecoBairro", T::tpString},
                               {"CedenteEnderecoCEP", T::tpString},
                               {"CedenteEnderecoCidadeIBGE", T::tpString},
                               {"CedenteTelefone", T::tpString},
                               {"CedenteEmail", T::tpString}});
    porChave(listas->conta, {{"ContaCodigoBanco", T::tpString},
                             {"ContaAgencia", T::tpString},
                             {"ContaAgenciaDV", T::tpString},
                             {"ContaNumero", T::tpString},
                             {"ContaNumeroDV", T::tpString},
                             {"ContaTipo", T::tpString},
                             {"ContaCodigoBeneficiario", T::tpString},
                             {"ContaCodigoEmpresa", T::tpString},
                             {"ContaValidacaoAtiva", T::tpBoolean},
                             {"ContaImpressaoAtualizada", T::tpBoolean}});
    porChave(listas->convenio, {{"ConvenioNumero", T::tpString},
                                {"ConvenioDescricao", T::tpString},
                                {"ConvenioCarteira", T::tpString},
                                {"ConvenioEspecie", T::tpString},
                                {"ConvenioPadraoCNAB", T::tpString},
                                {"ConvenioReiniciarDiariamente", T::tpBoolean},
                                {"ConvenioNumeroRemessa", T::tpString},
                                {"ConvenioUtilizaVan", T::tpBoolean},
                                {"Conta", T::tpInteger},
                                {"ConvenioDensidaDeRemessa", T::tpInteger},
                                {"ConvenioApiId", T::tpString},
                                {"ConvenioApiKey", T::tpString},
                                {"ConvenioApiSecret", T::tpString},
                                {"ConvenioEstacao", T::tpString},
                                {"ConvenioNossoNumeroBanco", T::tpBoolean}});

    CamposBoleto = &listas->boleto;
    CamposImpressao = &listas->impressao;
    CamposCedente = &listas->cedente;
    CamposConta = &listas->conta;
    CamposConvenio = &listas->convenio;
}

void FinalizaDeDadosParaJSON() {
    CamposBoleto = CamposImpressao = CamposCedente = CamposConta = CamposConvenio = nullptr;
    armazem().reset();
}

} // namespace frame
