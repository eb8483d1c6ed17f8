// Built with AddressSanitizer, like the partner units' ownership test: what a transport message
// holds is freed once, lists before single members, each in declared order.
#include "contracts/transport/WSMDFe.h"

#include <gtest/gtest.h>

namespace {

namespace mdfe = contracts::WSMDFe;

// Names of destroyed Traced objects in the order of their destruction. It is shared by all tests
// of the file, so each test clears it first.
std::vector<std::string> gone;

// Adds a log entry to the destruction of any message class. A derived destructor's body runs
// before the base class destructor, so a holder's name is written before the names of what it
// holds.
template <class Base> class Traced : public Base {
public:
    explicit Traced(std::string name) : name_(std::move(name)) {}
    ~Traced() override { gone.push_back(name_); }

private:
    std::string name_;
};

// A driver with an address down to its country and a company with its certificate: nested
// shared entities that each free what they hold.
mdfe::Motorista_Type* Driver(const char* name) {
    auto* country = new mdfe::Pais;
    auto* city = new mdfe::Localidade;
    city->SetPais(country);
    auto* address = new mdfe::Endereco;
    address->SetCidade(city);
    auto* carrier = new mdfe::Empresa_Pessoas;
    auto* certificate = new mdfe::Certificado;
    certificate->SetDataInicio(new soap::TXSDateTime("2026-01-01T00:00:00"));
    carrier->SetCertificado(certificate);
    // Only the driver is traced. Address, city, country, carrier and certificate leave no name in
    // the log, so a leak or double release among them has to be caught by the sanitizer.
    auto* driver = new Traced<mdfe::Motorista>(name);
    driver->SetEndereco(address);
    driver->SetTransportador(carrier);
    // The null between two contacts checks that releasing a list copes with an empty slot.
    driver->SetListaContatos({new mdfe::MotoristaContato, nullptr, new mdfe::MotoristaContato});
    return driver;
}

TEST(TransportOwnership, AManualManifestFreesItsListsInMemberOrderThenItsVehicle) {
    gone.clear();
    {
        // The inner block ends the manifest's life before the log is compared. Its members are set
        // in the reverse of the expected order, vehicle first, so the log cannot match by simply
        // following the order of the calls.
        mdfe::MDFeManual manifest;
        manifest.SetVeiculo(new Traced<mdfe::Veiculo>("vehicle"));
        manifest.SetMotoristas({Driver("driver")});
        auto* voucher = new Traced<mdfe::ValePedagio>("voucher");
        voucher->SetValorValePedagio(new soap::TXSDecimal("12.50"));
        manifest.SetListaValePedagio({voucher});
        manifest.SetListaCIOT({new Traced<mdfe::CIOT>("ciot 1"), new Traced<mdfe::CIOT>("ciot 2")});
        manifest.SetProtocolosDasCargas({1, 2, 3});
    }
    EXPECT_EQ(gone, (std::vector<std::string>{"ciot 1", "ciot 2", "voucher", "driver", "vehicle"}));
}

// Trailers are set before drivers here, yet "crew" is expected first. The rest runs depth first:
// "trailer", then the trailer it carries, and only then "second trailer".
TEST(TransportOwnership, AVehicleFreesItsDriversThenItsTrailersAtEveryDepth) {
    gone.clear();
    {
        auto* inner = new Traced<mdfe::Veiculo>("trailer of trailer");
        auto* trailer = new Traced<mdfe::Veiculo>("trailer");
        trailer->SetReboques({inner});
        trailer->SetCapacidadeMaximaTanque(new soap::TXSDecimal("300"));
        mdfe::Veiculo vehicle;
        vehicle.SetReboques({trailer, new Traced<mdfe::Veiculo>("second trailer")});
        vehicle.SetMotoristas({Driver("crew")});
        vehicle.SetProprietario(new mdfe::Proprietario);
    }
    EXPECT_EQ(gone, (std::vector<std::string>{"crew", "trailer", "trailer of trailer", "second trailer"}));
}

TEST(TransportOwnership, AResultEnvelopeFreesItsPageAndEachItemOnce) {
    gone.clear();
    {
        auto* page = new Traced<mdfe::PaginacaoOfMDFeUBGeyIFJ>("page");
        mdfe::ArrayOfMDFe items;
        for (const char* name : {"first", "second", "third"}) {
            auto* item = new Traced<mdfe::MDFe>(name);
            item->SetDataAutorizacao(new soap::TXSDateTime("2026-12-15T19:00:00"));
            item->SetTransportadoraEmitente(new mdfe::Empresa_Pessoas);
            item->SetChavesDeCTe({"a", "b"});
            items.push_back(item);
        }
        // The items belong to the page from here on. Each name is expected once, so neither the
        // local list nor the envelope may release them again.
        page->SetItens(std::move(items));
        mdfe::RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU answer;
        answer.SetObjeto(page);
        // a waterway manifest frees the manifest it carries, and with it that manifest's members
        mdfe::MDFeAquaviario waterway;
        auto* carried = new Traced<mdfe::MDFe>("carried");
        carried->SetDataAutorizacao(new soap::TXSDateTime("2026-12-15T19:00:00"));
        waterway.SetMDFe(carried);
        waterway.SetTransportadoraEmitente(new mdfe::Empresa);
        waterway.SetTerminaisOrigem({new mdfe::TerminalPorto, new mdfe::TerminalPorto});
    }
    // Locals die in reverse order of declaration, so the waterway manifest, declared after the
    // answer, goes first and "carried" leads the log. The answer then releases the page, whose own
    // name precedes those of its items.
    EXPECT_EQ(gone, (std::vector<std::string>{"carried", "page", "first", "second", "third"}));
}

} // namespace
