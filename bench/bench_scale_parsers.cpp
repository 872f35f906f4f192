// Throughput of the reading parsers on Toledo frames: the generic parser (processarString)
// and the older routine (LerStringBalanca), with the stability flag alternating.
#include "scale/balanca.h"
#include "scale/pesagem.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

// Builds 64 frames, a power of two, so callers can wrap their index with & 63. Weights cycle from
// 18000 to 18060 in steps of 10, and every third frame, starting with the first, carries '(' as
// its flag instead of a blank.
std::vector<QString> Quadros()
{
    std::vector<QString> q;
    for (int i = 0; i < 64; ++i) {
        const int peso = 18000 + (i % 7) * 10;
        const bool movimento = i % 3 == 0;
        q.push_back(QStringLiteral("\x02*") + (movimento ? u'(' : u' ') + u' ' +
                    QStringLiteral("%1").arg(peso, 6, 10, QLatin1Char('0')) + QStringLiteral("000000\r"));
    }
    return q;
}

void BM_processarString(benchmark::State& state)
{
    const std::vector<QString> quadros = Quadros();
    TBalanca b;
    // Positions here count from 1 with STX included: the flag is character 3 and the six weight
    // digits are characters 5 to 10.
    b.PosicaoInicioPeso = 5;
    b.TamanhoPeso = 6;
    b.UtilizaEstabilizacaoBalanca = 1;
    b.PosicaoCaracterEstabilizacao = 3;
    b.CaracterPesoEstavel = QStringLiteral(" ");
    size_t i = 0;
    for (auto _ : state) {
        b.processarString(quadros[i++ & 63]);
        benchmark::DoNotOptimize(b.Peso());
        benchmark::DoNotOptimize(b.PesoEstavel());
    }
    // One frame is parsed per iteration, so the item rate reads as frames per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_processarString);

// Shared body for the older routine. Every model gets the same Toledo frames, so the variants
// differ only in the model name and the mask.
void LerString(benchmark::State& state, const char* modelo, const char* mascara)
{
    const std::vector<QString> quadros = Quadros();
    TParametrizacaoPeriferico p;
    p.Balanca = QString::fromLatin1(modelo);
    // Codes 2 and 13 are the STX and CR that enclose each frame built by Quadros.
    p.CaracterInicio = 2;
    p.CaracterFim = 13;
    // The weight and flag positions are one lower than in the generic parser's setup, for the same
    // frame layout.
    p.PosicoesInicioPeso = 4;
    p.TamanhoString = 6;
    p.PosicoesInicioEstab = 2;
    p.CaracterEstab = QStringLiteral(" ");
    p.QuantidadeVerificacaoPeso = 3;
    p.VariacaoVerificacaoPeso = 10;
    p.MascaraStringPeso = QString::fromLatin1(mascara);
    // Declared outside the loop, so whatever the routine leaves in it from one frame is there for
    // the next.
    TPesagem s;
    size_t i = 0;
    for (auto _ : state) {
        LerStringBalanca(s, p, quadros[i++ & 63]);
        benchmark::DoNotOptimize(s.Peso);
        benchmark::DoNotOptimize(s.PesoTela.size());
    }
    state.SetItemsProcessed(state.iterations());
}
void BM_LerStringBalanca_Toledo(benchmark::State& state) { LerString(state, "TOLEDO", "###,##0"); }
void BM_LerStringBalanca_Lider(benchmark::State& state) { LerString(state, "LIDER", "###,##0"); }
void BM_LerStringBalanca_Toledo_SemMascara(benchmark::State& state) { LerString(state, "TOLEDO", ""); }
BENCHMARK(BM_LerStringBalanca_Toledo);
BENCHMARK(BM_LerStringBalanca_Lider);
BENCHMARK(BM_LerStringBalanca_Toledo_SemMascara);

} // namespace

BENCHMARK_MAIN();
