// The state-registration check through the outside library, loaded by file name at each call.
// Only fiskel checks registrations.
#include "frame/U_RotinasBanco.h"
#include "platform/text/Cp1252.h"

#include <dlfcn.h>

#include <memory>
#include <stdexcept>
#include <string>

std::string CaminhoDllInscricao;
const char* const NomeDllInscricao = "libDllInscE32.so";

int ValidaInscricaoEstadual(const std::string& Inscricao, const std::string& UF) {
    if (Inscricao == "ISENTO") return 0;
    const std::string semPontos = SubstituiTexto(Inscricao, ".", "");

    const std::string arquivo = CaminhoDllInscricao + NomeDllInscricao;
    std::unique_ptr<void, int (*)(void*)> biblioteca(dlopen(arquivo.c_str(), RTLD_NOW | RTLD_LOCAL), dlclose);
    if (!biblioteca) throw std::runtime_error("DllInscE32.Dll Checagem Inscrição Estadual não carregada");
    using Consiste = int (*)(const char*, const char*);
    const auto consiste = reinterpret_cast<Consiste>(dlsym(biblioteca.get(), "ConsisteInscricaoEstadual"));
    if (consiste == nullptr)
        throw std::runtime_error("Entrypoint Download não encontrado em DllInscE32.Dll Checagem Inscrição Estadual");

    // What the library cannot be given whole is no registration: a character outside its code page,
    // bytes that are not text, or a NUL that would cut the number short.
    for (const std::string* t : {&semPontos, &UF})
        if (t->find('\0') != std::string::npos || !text::isCp1252Encodable(*t)) return 1;
    const std::string inscricao = text::toCp1252(semPontos);
    const std::string uf = text::toCp1252(UF);
    return consiste(inscricao.c_str(), uf.c_str());
}
