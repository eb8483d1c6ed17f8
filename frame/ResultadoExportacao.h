#pragma once

// What one run of an exporter hands back to the launch: the workbench stamps the assessment row and
// stores the file only for a run that produced it.

namespace frame {

enum class ResultadoExportacao {
    Gerado,       // the file is complete at its path
    NaoExecutado, // nothing was attempted: the window was closed, or a check refused before any file work
    Falhou,       // the run failed; an earlier file at the path is as it was
};

} // namespace frame
