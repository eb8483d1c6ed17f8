#pragma once

// How the workbench starts the exporters of the statutory files. Each exporter registers one entry
// when the plug-in loads: the EFD ones by layout code ("002" ... "018"), the declarations by kind
// (PGVAT also by its layout code). An entry creates its window with the owner its layout expects,
// puts it into the unit's global instance while it lives, starts it (shown modally, or its
// generator called directly), releases it and says what the run came to. The workbench stamps the
// assessment row and stores the file only when that says the file was generated.
//
// The exporter's side of the contract: its window answers `Resultado` (a frame::ResultadoExportacao
// member or function) for what its runs came to, and writes its file through platform/io's AtomicFile
// (a temporary file beside the target, renamed into place when complete), so a failed or abandoned run
// leaves no partial file and an earlier file as it was.
//
// This header is what efd/ and declarations/ may include of the assessment.

#include "frame/ResultadoExportacao.h"
#include "platform/db/Query.h"
#include "platform/db/Variant.h"
#include "platform/text/PlatformText.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace exportacao {

using Resultado = frame::ResultadoExportacao;

// How an entry starts its window.
enum class Forma {
    Gerenciar, // created with the workbench as owner; its GerenciarExportacaoEFD(empresa, início, fim, caminho) shows
               // it
    Create6,   // Create(Application, empresa, apuração, início, fim, caminho)
    Create7,   // Create(Application, empresa, apuração, bloco 1010, início, fim, caminho)
    Create8,   // Create(Application, empresa, apuração, bloco 1010, início, fim, caminho, conta contábil or Null)
    Campos,    // created with the workbench as owner, the public fields v_empresa, v_data_inicial, ... set
    Sozinho,   // created with the workbench as owner and no parameters: it reads the assessment forms itself
};

// The declarations, each with its own entry.
enum class Declaracao { GIA, GIA0210, Sintegra, DMA, DIME, PGVAT, DIEF };

// The name of a kind in the workbench's texts ("GIA", "SINTEGRA", ...).
std::string NomeDeclaracao(Declaracao tipo);

// What the workbench hands an entry: the assessment row's values and the path of the file.
struct Pedido {
    int idApuracaoIcms = 0;
    int codigoEmpresa = 0;
    int geraBloco1010 = 0;
    text::DateTime dataInicial{};
    text::DateTime dataFinal{};
    std::string caminhoArquivo;
    db::Variant contaContabil; // the row's ledger account, Null allowed
    std::string ufEmpresa;     // the state of the list's company (Sintegra)
    // Run the generator without showing the window (GIA outside MS and MT, DMA).
    bool direto = false;
};

// What a run came to.
struct Execucao {
    Resultado resultado = Resultado::NaoExecutado;
    // The ledger account chosen in the window, read before it was released (EFD 2.0.13 and 2.0.14).
    std::optional<db::Variant> contaContabil;
};

struct Entrada {
    std::string formulario; // the window's class, "TF_ExportacaoEFD316"
    Forma forma = Forma::Create8;
    // Raises what a directly called generator raised (the window released first).
    std::function<Execucao(ui::Component* workbench, const Pedido& pedido)> executa;
};

// The window and start shape of each layout code and declaration kind the workbench starts.
struct Leiaute {
    std::string_view codigo; // EFD layout code, or PGVAT's; empty for the other kinds
    std::string_view formulario;
    Forma forma;
};
const std::vector<Leiaute>& LeiautesEFD();
// The declaration kind's window; null for a kind and code it does not start (PGVAT "02").
const Leiaute* LeiauteDeclaracao(Declaracao tipo, std::string_view codigo = {});

// The entries by EFD layout code and by declaration kind. An entry must name the window and start
// shape of its code or kind (std::logic_error otherwise).
class Fabrica {
public:
    void RegistraEFD(std::string codigo, Entrada entrada);
    // PGVAT is registered per layout code ("01"); the other kinds with an empty code.
    void Registra(Declaracao tipo, Entrada entrada, std::string codigo = {});
    void Remove(Declaracao tipo, std::string_view codigo = {});
    void RemoveEFD(std::string_view codigo);
    void Limpa();

    const Entrada* EFD(std::string_view codigo) const;
    const Entrada* Busca(Declaracao tipo, std::string_view codigo = {}) const;

private:
    std::map<std::string, Entrada, std::less<>> efd_;
    std::map<std::pair<Declaracao, std::string>, Entrada> declaracoes_;
};

// The plug-in's factory, filled when it loads.
Fabrica& fabrica();

// What the exporters read of the assessment forms while they run (the DIEF window, the EFD block-K
// start date): the list's company row, the assessment row the workbench edits and its path edits.
class FormulariosApuracao {
public:
    virtual ~FormulariosApuracao() = default;
    // The company chosen on the list: UF, VERSAO_PREF, DATA_VIGENCIA_BLOCO_K.
    virtual db::Query& QryEmpresa() = 0;
    // The list's assessment query on the row being worked on (cached updates): ID_APURACAO_ICMS, MES,
    // DATA_INICIAL, CODIGO_EMPRESA, VERSAO_DIEF, the stamps and the stored files.
    virtual db::Query& Apuracao() = 0;
    // The company code of the list's company box.
    virtual db::Variant EmpresaEscolhida() = 0;
    // The text of a path edit: "EdtSalvarEmEFD", "EdtSalvarEmGIA", ..., "edtSalvarEmDIEF".
    virtual std::string SalvarEm(std::string_view edit) = 0;
};

// The workbench that is starting an exporter, or null.
FormulariosApuracao* formulariosApuracao();
void setFormulariosApuracao(FormulariosApuracao* formularios);

// "Não há exportador do arquivo EFD para o leiaute 019." / "Não há exportador do arquivo DMA."
std::string SemExportador(std::string_view arquivo, std::string_view codigo = {});

namespace detalhe {

// Puts the window into its unit's global while it lives, and releases it at the end of the start,
// also when the run raises.
template <class F> class Instancia {
public:
    Instancia(F* form, F** global) : form_(form), global_(global) {
        if (global_) *global_ = form_;
    }
    ~Instancia() {
        if (global_ && *global_ == form_) *global_ = nullptr;
        form_->Release();
    }
    Instancia(const Instancia&) = delete;
    Instancia& operator=(const Instancia&) = delete;
    F* operator->() const { return form_; }
    F& operator*() const { return *form_; }

private:
    F* form_;
    F** global_;
};

template <class F> Execucao Resultado(F& form) {
    Execucao e;
    if constexpr (requires { form.Resultado(); })
        e.resultado = form.Resultado();
    else
        e.resultado = form.Resultado;
    if constexpr (requires { form.getContaContabil(); }) e.contaContabil = db::Variant(form.getContaContabil());
    return e;
}

template <class F> Execucao Inicia(F& form, const Pedido& pedido) {
    if (pedido.direto) {
        if constexpr (requires { form.GerarArquivo(); })
            form.GerarArquivo();
        else
            form.B_VisualizaClick(nullptr);
    } else {
        form.ShowModal();
    }
    return Resultado(form);
}

} // namespace detalhe

// The entry of an EFD window of one of the start shapes Gerenciar, Create6, Create7 and Create8.
template <class F> Entrada EntradaEFD(std::string formulario, Forma forma, F** global = nullptr) {
    Entrada e{std::move(formulario), forma, {}};
    e.executa = [forma, global](ui::Component* workbench, const Pedido& p) {
        F* form = nullptr;
        if constexpr (requires { F(workbench); }) {
            if (forma == Forma::Gerenciar) form = ui::CreateForm<F>(workbench);
        }
        if constexpr (requires {
                          F(workbench, p.codigoEmpresa, p.idApuracaoIcms, p.dataInicial, p.dataFinal, p.caminhoArquivo);
                      }) {
            if (forma == Forma::Create6)
                form = ui::application().CreateForm<F>(p.codigoEmpresa, p.idApuracaoIcms, p.dataInicial, p.dataFinal,
                                                       p.caminhoArquivo);
        }
        if constexpr (requires {
                          F(workbench, p.codigoEmpresa, p.idApuracaoIcms, p.geraBloco1010, p.dataInicial, p.dataFinal,
                            p.caminhoArquivo);
                      }) {
            if (forma == Forma::Create7)
                form = ui::application().CreateForm<F>(p.codigoEmpresa, p.idApuracaoIcms, p.geraBloco1010,
                                                       p.dataInicial, p.dataFinal, p.caminhoArquivo);
        }
        if constexpr (requires {
                          F(workbench, p.codigoEmpresa, p.idApuracaoIcms, p.geraBloco1010, p.dataInicial, p.dataFinal,
                            p.caminhoArquivo, p.contaContabil);
                      }) {
            if (forma == Forma::Create8)
                form = ui::application().CreateForm<F>(p.codigoEmpresa, p.idApuracaoIcms, p.geraBloco1010,
                                                       p.dataInicial, p.dataFinal, p.caminhoArquivo, p.contaContabil);
        }
        if (!form) throw std::logic_error("the EFD window has no constructor of its start shape");
        detalhe::Instancia<F> janela(form, global);
        if constexpr (requires {
                          janela->GerenciarExportacaoEFD(p.codigoEmpresa, p.dataInicial, p.dataFinal, p.caminhoArquivo);
                      }) {
            if (forma == Forma::Gerenciar) {
                // The window shows itself modally, through its global instance.
                janela->GerenciarExportacaoEFD(p.codigoEmpresa, p.dataInicial, p.dataFinal, p.caminhoArquivo);
                return detalhe::Resultado(*janela);
            }
        }
        return detalhe::Inicia(*janela, p);
    };
    return e;
}

// The entry of a declaration window started through its public fields (GIA, GIA 0210, Sintegra).
template <class F> Entrada EntradaCampos(std::string formulario, F** global = nullptr) {
    Entrada e{std::move(formulario), Forma::Campos, {}};
    e.executa = [global](ui::Component* workbench, const Pedido& p) {
        detalhe::Instancia<F> janela(ui::CreateForm<F>(workbench), global);
        janela->v_empresa = p.codigoEmpresa;
        janela->v_data_inicial = p.dataInicial;
        janela->v_data_final = p.dataFinal;
        janela->v_arquivo = p.caminhoArquivo;
        if constexpr (requires { janela->v_id_apuracao = p.idApuracaoIcms; }) janela->v_id_apuracao = p.idApuracaoIcms;
        if constexpr (requires { janela->v_uf_empresa = p.ufEmpresa; }) janela->v_uf_empresa = p.ufEmpresa;
        return detalhe::Inicia(*janela, p);
    };
    return e;
}

// The entry of a declaration window with the six-argument Create of the EFD windows of 005 and 006
// (DMA, DIME, PGVAT).
template <class F> Entrada EntradaCreate6(std::string formulario, F** global = nullptr) {
    Entrada e{std::move(formulario), Forma::Create6, {}};
    e.executa = [global](ui::Component*, const Pedido& p) {
        detalhe::Instancia<F> janela(ui::application().CreateForm<F>(p.codigoEmpresa, p.idApuracaoIcms, p.dataInicial,
                                                                     p.dataFinal, p.caminhoArquivo),
                                     global);
        return detalhe::Inicia(*janela, p);
    };
    return e;
}

// The entry of a window that reads the assessment forms itself (DIEF).
template <class F> Entrada EntradaSozinho(std::string formulario, F** global = nullptr) {
    Entrada e{std::move(formulario), Forma::Sozinho, {}};
    e.executa = [global](ui::Component* workbench, const Pedido& p) {
        detalhe::Instancia<F> janela(ui::CreateForm<F>(workbench), global);
        return detalhe::Inicia(*janela, p);
    };
    return e;
}

} // namespace exportacao
