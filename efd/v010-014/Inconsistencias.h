#pragma once

// The inconsistency report's lists (Q_Inscricao) of the layouts of 2016 to 2020: the participants
// whose state registration is invalid (key 7), the outgoing ECF notes whose series no ECF device
// has (key 12) and, from 2.0.19 on (the layouts that check them), the incoming notes with a rate
// difference whose category has no adjustment code (key 16).

#include "efd/engine/Layout.h"

#include <string>

// The layout's feature (efd::Layout::recurso) of the lists of materials (key 8) and incoming note
// lines (key 9) without NCM, between the registrations and the ECF notes; without it the report has
// no NCM lists.
inline constexpr const char* kInconsistenciasNcm = "Q_Inscricao.inconsistencias_ncm";

std::string SqlInconsistenciasEFD010(const efd::Layout& l);
