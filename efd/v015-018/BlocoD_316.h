#pragma once

// Block D of layout 3.1.6: the transport documents (D100 with the states' shares of D101 and the
// totals per tax situation, CFOP and rate of D190). The opener says whether the block has
// documents; the closer D990 is the run's.

#include "efd/engine/Layout.h"

#include <string>
#include <vector>

namespace efd316 {

// The sources of the block's records, built from the layout's named features (Leiaute316.h); D110,
// D120, D190 and D195 are their month's reads (efd::LeituraDoMes), keyed by the document.
std::string SqlRegistroD100(const efd::Layout& l); // one line per transport document of the month
std::string SqlRegistroD101(const efd::Layout& l); // the states' shares of an interstate transport
std::string SqlRegistroD110(const efd::Layout& l); // the services of a transport note
std::string SqlRegistroD120(const efd::Layout& l); // the cities and vehicle of a transport note's freight bills
std::string SqlRegistroD130(const efd::Layout& l); // the freight bill of a road consignment note
std::string SqlRegistroD190(const efd::Layout& l); // the document's totals per CST, CFOP and rate
std::string SqlRegistroD195(const efd::Layout& l); // the document's book observations
std::string SqlRegistroD197(const efd::Layout& l); // the adjustments under each observation
std::string SqlRegistroD500(const efd::Layout& l); // one line per communication bill of the month

// Declares the records of block D from the layout's features.
void DeclaraBlocoD(efd::Layout& l);
// The steps of block D in file order, from D001.
std::vector<efd::Passo> PassosBlocoD();

} // namespace efd316
