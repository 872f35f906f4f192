#pragma once
// The four search dialogs, one of each for the whole module: created when the module is
// loaded and reused by every caller; the first, second and fifth generations are released
// at shut-down, the multi-select dialog stays until the process ends.
class TF_PesquisaGlobal;
class TF_PesquisaGlobal2;
class TF_PesquisaGlobal5;
class TF_PesquisaGlobal5Report;

extern TF_PesquisaGlobal* F_PesquisaGlobal;
extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;

// Creates the dialogs that do not exist yet, in the order first, second, fifth, multi-select.
void CriarPesquisas();
// Frees the first-, second- and fifth-generation dialogs (each global cleared first).
void LiberarPesquisas();
