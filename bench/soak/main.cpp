// SPDX-License-Identifier: GPL-3.0-or-later
// The fault soak: whole transfers with faults at random points, checked after each one.
//   rq517-soak [--seed N] [--transfers N] [--section NAME] [--verbose]
// Prints the figures of each section; exits 1 on any violation.
#include "file_section.h"
#include "lpt_section.h"
#include "usb_section.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <vector>

using namespace rq517::soak;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Fault soak of the board links");
    parser.addHelpOption();
    // The seed defaults to 517 and is parsed as unsigned. Each section reseeds its own generator
    // from it, so running one section with --section repeats exactly what it did in a full run.
    parser.addOption({"seed", "Random seed (the same seed repeats the same run).", "N", "517"});
    parser.addOption({"transfers", "Transfers per section.", "N", "1000"});
    parser.addOption({"section", "Run only this section (usb, lpt or file).", "NAME"});
    parser.addOption({"verbose", "Print every transfer."});
    parser.process(app);

    bool ok = false;
    const unsigned seed = parser.value("seed").toUInt(&ok);
    // A seed that is not a number, or a transfer count below 1, exits with 2. That keeps usage
    // errors apart from the 1 that signals violations.
    if (!ok) {
        std::fprintf(stderr, "--seed takes a number\n");
        return 2;
    }
    const int transfers = parser.value("transfers").toInt(&ok);
    if (!ok || transfers < 1) {
        std::fprintf(stderr, "--transfers takes a number above 0\n");
        return 2;
    }

    std::vector<std::unique_ptr<Section>> sections;
    sections.push_back(std::make_unique<UsbSection>());
    sections.push_back(std::make_unique<LptSection>());
    sections.push_back(std::make_unique<FileSection>());

    const QString only = parser.value("section");
    Figures total;
    int ran = 0;
    for (const auto& s : sections) {
        // An empty --section runs all three sections in the order they were pushed; otherwise only
        // the section whose name() matches exactly runs.
        if (!only.isEmpty() && only != QLatin1String(s->name()))
            continue;
        // A fresh generator per section keeps each section's draws independent of how many numbers
        // earlier sections consumed.
        std::mt19937 rng(seed);
        const Figures f = s->run(rng, transfers, parser.isSet("verbose"));
        std::printf("%-6s transfers %d, faults injected %d (armed but not reached %d, ridden out "
                    "%d), violations %d\n",
                    s->name(), f.transfers, f.faultsInjected, f.faultsUnreached, f.faultsAbsorbed,
                    f.violations);
        total += f;
        ++ran;
    }
    // ran stays 0 only when the named section matched none, which is reported as a usage error.
    if (ran == 0) {
        std::fprintf(stderr, "no section named %s\n", qPrintable(only));
        return 2;
    }
    std::printf("total  transfers %d, faults injected %d, violations %d (seed %u)\n",
                total.transfers, total.faultsInjected, total.violations, seed);
    // Exit code 0 only when no section that ran found a violation, 1 otherwise.
    return total.violations == 0 ? 0 : 1;
}
