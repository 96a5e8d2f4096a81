#!/usr/bin/env python3
"""Prints the benchmark table: every path as a ratio against its anchor of
the same run, judged against its goal, as markdown.

Reads the JSON of the Google Benchmark binary (one-thread rows: each
benchmark runs a path and its anchors in turn, block by block, repeated and
interleaved at random) and that of brenframe_thread_rows (pinned thread
rows, in shuffled rounds). A one-thread ratio is taken within each
repetition, between blocks run in the same milliseconds; the table gives the
median over the repetitions and, as its spread, their quartiles, so a goal
inside the spread means that this run cannot tell. Thread rows are each
thread's wall time per call over a window shared by all, the slowest thread
against one thread alone in the same round, median over the rounds and its
quartiles.

Nothing fails on a time. The exit status is 1 when a benchmark stopped with
an error (a reference not given back, a wrong answer, a load that ran the
wrong registration table, a thread that could not be pinned): then it
measured something else.

It also reads the JSON of brenframe_installation_bench (qor-inspect over
synthetic installations, against its floors and its peer, each row a sample
per repetition of each contender, run in turn): a ratio is taken within
each round, and the table gives its median and quartiles.

  ratios.py <benchmarks.json> <thread_rows.json> <installation.json>
            [--document FILE] [--plot-data DIR]

With --document, the parts of FILE between each pair of marker lines below
are replaced by the tables; everything else in FILE stays as it is. With
--plot-data, the thread rows, the compound rows and the installation rows
are also written to DIR/threads.dat, DIR/compound.dat and
DIR/installation.dat for the plots (bench/plots/).
"""

import argparse
import json
import os
import platform
import statistics
import sys

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
BEGIN = "<!-- The table below is written by bench/run --update-docs. -->"
END = "<!-- End of the table written by bench/run. -->"
INSTALLATION_BEGIN = ("<!-- The installation table below is written by bench/run"
                      " --update-docs. -->")
INSTALLATION_END = "<!-- End of the installation table written by bench/run. -->"


class Series:
    """The repetitions of one figure."""

    def __init__(self, values):
        self.values = sorted(values)
        self.median = statistics.median(self.values)
        if len(self.values) > 1:
            self.low, _, self.high = statistics.quantiles(self.values, n=4, method="inclusive")
        else:
            self.low = self.high = self.values[0]


class Ratio:
    def __init__(self, value, low, high):
        self.value, self.low, self.high = value, low, high

    def text(self):
        return f"{self.value:.2f} ({self.low:.2f}–{self.high:.2f})"


def plural(count, noun):
    return f"{count} {noun}{'' if count == 1 else 's'}"


def ns(value, digits=1):
    return "n/a" if value is None else f"{value:,.{digits}f}"


def percent(share):
    value = 100 * share
    return f"{value:.0f} %" if value >= 10 else f"{value:.1f} %"


def verdict(ratio, goal):
    """Against `goal` exactly, as `ratio <= goal`; says by how much a miss is."""
    if ratio is None:
        return "n/a"
    crosses = ratio.low <= goal < ratio.high
    note = " (spread crosses it)" if crosses else ""
    if ratio.value <= goal:
        return "within goal" + note
    return f"**missed** by {percent(ratio.value / goal - 1)}" + note


class Benchmarks:
    """The one-thread rows. Each benchmark runs a path and its anchors in
    turn and gives, per repetition, each one's time per call as the counter
    "<name>_ns"; a ratio is taken within each repetition."""

    def __init__(self, path):
        with open(path) as stream:
            document = json.load(stream)
        self.context = document["context"]
        self.runs, self.errors, self.read = {}, {}, set()
        for run in document["benchmarks"]:
            name = run["run_name"]
            if run.get("error_occurred"):
                self.errors[name] = run.get("error_message", "")
            elif run.get("run_type") == "iteration":
                self.runs.setdefault(name, []).append(run)
        self.repetitions = max((len(runs) for runs in self.runs.values()), default=0)

    def group(self, name):
        """The repetitions of benchmark `name`, whatever options it adds to
        its name; None when it did not run or stopped with an error."""
        for full in list(self.runs) + list(self.errors):
            if full == name or full.startswith(name + "/"):
                self.read.add(full)
                return None if full in self.errors else self.runs[full]
        return None

    def unread(self):
        """The benchmarks that ran but that no row of the table reads."""
        return sorted(set(self.runs) - self.read)

    def time(self, group, contender, per=1.0):
        runs = self.group(group)
        if not runs:
            return None
        return Series([run[f"{contender}_ns"] / per for run in runs])

    def ratio(self, group, measured, anchor):
        runs = self.group(group)
        if not runs:
            return None
        series = Series([run[f"{measured}_ns"] / run[f"{anchor}_ns"] for run in runs])
        return Ratio(series.median, series.low, series.high)

    def difference(self, group, first, second, per=1.0):
        """`first` less `second`, within each repetition."""
        runs = self.group(group)
        if not runs:
            return None
        return Series([(run[f"{first}_ns"] - run[f"{second}_ns"]) / per for run in runs])

    def counter_ratio(self, group, measured, anchor):
        """One counter of `group` against another, within each repetition."""
        runs = self.group(group)
        if not runs:
            return None
        series = Series([run[measured] / run[anchor] for run in runs])
        return Ratio(series.median, series.low, series.high)

    def time_counter(self, group, counter):
        """The repetitions of a counter of `group`, whatever it counts."""
        runs = self.group(group)
        return Series([run[counter] for run in runs]) if runs else None

    def largest(self, group, counter):
        """The largest value of `counter` in any repetition."""
        runs = self.group(group)
        return max(run[counter] for run in runs) if runs else None


class ThreadRows:
    """The pinned thread rows: for each path and thread count, one window a round."""

    def __init__(self, path):
        with open(path) as stream:
            document = json.load(stream)
        self.context = document["context"]
        self.errors = document["errors"]
        self.counts = self.context["thread_counts"]
        self.cells = {}
        for cell in document["cells"]:
            self.cells.setdefault(cell["path"], {}).setdefault(cell["threads"], {})[
                cell["round"]] = cell

    @staticmethod
    def slowest(cell, own_core_only):
        """The slowest thread's time per call; with `own_core_only`, less the
        time that another task held its core."""
        times = []
        for per_call, calls, waited in zip(cell["ns_per_call"], cell["calls"],
                                           cell["run_queue_ns"]):
            times.append(per_call - waited / calls if own_core_only else per_call)
        return max(times)

    def clean(self, cell):
        return all(waited <= self.context["clean_window"] * per_call * calls
                   for per_call, calls, waited
                   in zip(cell["ns_per_call"], cell["calls"], cell["run_queue_ns"]))

    def row(self, path, own_core_only=False):
        """The one-thread time and, per thread count, the ratio of the slowest
        thread to one thread alone in the same round."""
        by_count = self.cells.get(path)
        if not by_count or 1 not in by_count:
            return None, {}
        alone = {r: self.slowest(c, own_core_only) for r, c in by_count[1].items()}
        ratios = {}
        for count in self.counts[1:]:
            values = [self.slowest(cell, own_core_only) / alone[r]
                      for r, cell in by_count.get(count, {}).items() if r in alone]
            if values:
                series = Series(values)
                ratios[count] = Ratio(series.median, series.low, series.high)
        return Series(list(alone.values())), ratios

    def against(self, path, anchor):
        """Per thread count, 1 included, the slowest thread of `path`
        against the slowest of `anchor` at the same count in the same round."""
        ratios = {}
        mine, theirs = self.cells.get(path, {}), self.cells.get(anchor, {})
        for count in self.counts:
            values = [self.slowest(cell, False) / self.slowest(theirs[count][r], False)
                      for r, cell in mine.get(count, {}).items()
                      if r in theirs.get(count, {})]
            if values:
                series = Series(values)
                ratios[count] = Ratio(series.median, series.low, series.high)
        return ratios

    def clean_share(self, path):
        cells = [cell for count, rounds in self.cells.get(path, {}).items() if count > 1
                 for cell in rounds.values()]
        return f"{sum(self.clean(cell) for cell in cells)}/{len(cells)}"


def table(lines, header, rows):
    lines.append("| " + " | ".join(header) + " |")
    lines.append("|" + "|".join("---" for _ in header) + "|")
    for row in rows:
        lines.append("| " + " | ".join(row) + " |")
    lines.append("")


def cache_text(cache):
    kind = "d" if cache["type"] == "Data" else ""
    sharing = cache["num_sharing"]
    scope = "per core" if sharing <= 1 else f"per {sharing} CPUs"
    return f"L{cache['level']}{kind} {cache['size'] // 1024} KiB {scope}"


def core_list(cores):
    """"0–14" for a range without gaps, else every core."""
    if len(cores) > 1 and cores == list(range(cores[0], cores[-1] + 1)):
        return f"{cores[0]}–{cores[-1]}"
    return ", ".join(str(core) for core in cores)


def context_section(lines, bench, threads):
    c = bench.context
    caches = ", ".join(cache_text(x) for x in c.get("caches", []) if x["type"] != "Instruction")
    interleaving = ("interleaved at random" if c.get("interleaving") == "random"
                    else "one benchmark after the other")
    flags = " ".join(c.get("build_flags", "?").split())
    cores = threads.context["allowed_cores"]
    start = ", ".join(f"{x:.2f}" for x in c.get("load_avg", []))
    end = ", ".join(f"{x:.2f}" for x in os.getloadavg())
    lines.append("| | |")
    lines.append("|---|---|")
    for key, value in (
        ("Machine", f"{c.get('cpu_model', '?')}, {c.get('num_cpus', '?')} CPUs at"
                    f" {c.get('mhz_per_cpu', '?')} MHz; {caches}"),
        ("Cores the run may use", f"{len(cores)} (`sched_getaffinity`: {core_list(cores)})"),
        ("System", f"{platform.system()} {platform.release()}"),
        ("Load average", f"{start} at the start, {end} at the end: a machine shared with"
                         " other engineers' builds"),
        ("Build", f"{c.get('compiler', '?')}; {flags}; hidden"
                  " visibility, PIC; the module, the platform and the anchors are shared"
                  " libraries"),
        ("Standard output", c.get("stdout", "?")),
        ("One-thread rows", f"Google Benchmark ({c.get('library_build_type', '?')} build of"
                            f" the library), {plural(bench.repetitions, 'repetition')} each,"
                            f" {interleaving}; median and quartiles"),
        ("Thread rows", f"{plural(threads.context['rounds'], 'round')}, each every path at"
                        " every count in shuffled order; windows of"
                        f" {threads.context['window_ms']} ms, one thread pinned to each core;"
                        " a window in which a thread waited for"
                        f" its core more than {100 * threads.context['clean_window']:.0f} % of"
                        f" it is run again, up to {plural(threads.context['attempts'], 'time')}"
                        " in all"
                        + ("" if threads.context["run_queue_known"] else
                           "; this kernel does not report run-queue delays, so every window"
                           " counts as clean")),
        ("Date", c.get("date", "?")),
    ):
        lines.append(f"| {key} | {value} |")
    lines.append("")


def class_level(lines, bench):
    lines.append("### Class-level queries after first use, one thread")
    lines.append("")
    rows = []
    for query, suffix in (("MetaObject", ""), ("ClassName", "Name")):
        group = f"ClassLevel/{query}"
        measured = bench.time(group, query)
        for label, anchor, goal in (("the limit (plain global pointer)", "AnchorPlainGlobal", 1.1),
                                    ("a function-local static", "AnchorLocalStatic", 1.0),
                                    ("`std::call_once`", "AnchorCallOnce", 0.5)):
            anchor_time = bench.time(group, anchor + suffix)
            ratio = bench.ratio(group, query, anchor + suffix)
            rows.append([f"`{query}()` vs {label}", ns(measured and measured.median, 2),
                         ns(anchor_time and anchor_time.median, 2),
                         ratio.text() if ratio else "n/a", f"<= {goal}", verdict(ratio, goal)])
    table(lines, ["path", "ns/call", "anchor ns/call", "ratio (spread)", "goal", "verdict"], rows)


# The services' thread rows and their hand-written anchors: the same calls on
# the same per-thread data, judged against each other at each thread count.
SERVICE_THREAD_PATHS = (
    ("`Is2DLContLoaded`, a document per thread", "Is2DLContLoaded",
     "AnchorIs2DLContLoadedByHand", 1.1),
)

THREAD_PATHS = (
    ("`MetaObject()`", "MetaObject", 1.1),
    ("`ClassName()`", "ClassName", 1.1),
    ("`Is2DLContLoaded`, a document per thread", "Is2DLContLoaded", 1.1),
    ("its platform calls by hand (anchor)", "AnchorIs2DLContLoadedByHand", None),
    ("the limit (anchor)", "AnchorPlainGlobal", None),
    ("function-local static (anchor)", "AnchorLocalStatic", None),
    ("`std::call_once` (anchor)", "AnchorCallOnce", None),
    ("one shared atomic increment (contrast)", "AnchorSharedIncrement", None),
)


def thread_verdict(ratios, goal):
    """Against `goal` at every thread count; names the counts that miss it."""
    if not ratios:
        return "n/a"
    missed = [(c, r) for c, r in ratios.items() if r.value > goal]
    if missed:
        worst = max(r.value for _, r in missed)
        return (f"**missed** at {', '.join(str(c) for c, _ in missed)} threads,"
                f" by up to {percent(worst / goal - 1)}")
    crosses = any(r.high > goal for r in ratios.values())
    return "within goal" + (" (spread crosses it)" if crosses else "")


def thread_rows(lines, threads):
    counts = threads.counts
    lines.append("### Threads, pinned one per core: the slowest thread's wall time per call"
                 " over the window, against one thread alone")
    lines.append("")
    rows = []
    for label, path, goal in THREAD_PATHS:
        alone, ratios = threads.row(path)
        cells = [ratios[c].text() if c in ratios else "n/a" for c in counts[1:]]
        judged = "—" if goal is None else thread_verdict(ratios, goal)
        rows.append([label, ns(alone and alone.median)] + cells
                    + [f"<= {goal}" if goal else "—", judged, threads.clean_share(path)])
    table(lines, ["path", "1 thread, ns/call"] + [f"{c} threads" for c in counts[1:]]
          + ["goal", "verdict", "clean windows"], rows)

    lines.append("The services' rows against their anchor at the same thread count, in the same"
                 " round: what the module adds, whatever state the machine is in. The goal"
                 " column of the table above is for information only for these rows.")
    lines.append("")
    rows = []
    for label, path, anchor, goal in SERVICE_THREAD_PATHS:
        ratios = threads.against(path, anchor)
        cells = [ratios[c].text() if c in ratios else "n/a" for c in counts]
        rows.append([f"{label} vs its platform calls by hand"] + cells
                    + [f"<= {goal}", thread_verdict(ratios, goal)])
    table(lines, ["path"] + [plural(c, "thread") for c in counts] + ["goal", "verdict"], rows)

    lines.append("The same windows, each thread's time less the time that another task held"
                 " its core (the kernel's run-queue delay; sleeping in a lock still counts):"
                 " what the rows above would read on an otherwise idle machine.")
    lines.append("")
    rows = []
    for label, path, _ in THREAD_PATHS:
        alone, ratios = threads.row(path, own_core_only=True)
        rows.append([label, ns(alone and alone.median)]
                    + [ratios[c].text() if c in ratios else "n/a" for c in counts[1:]])
    table(lines, ["path", "1 thread, ns/call"] + [f"{c} threads" for c in counts[1:]], rows)


def services(lines, bench):
    lines.append("### Compound lookup per member, against its contract's steps by hand")
    lines.append("")
    sizes = sorted({int(name.split("/")[1]) for name in list(bench.runs) + list(bench.errors)
                    if name.startswith("Compound/")})
    rows = []
    per_member = {}
    for size in sizes:
        group = f"Compound/{size}"
        lookup, contract, loop, touch, listing = (
            bench.time(group, name, size)
            for name in ("Lookup", "ContractByHand", "HandLoop", "TouchEachMember",
                         "ListingAlone"))
        ratio = bench.ratio(group, "Lookup", "ContractByHand")
        loop_ratio = bench.ratio(group, "Lookup", "HandLoop")
        per_member[size] = lookup
        rows.append([f"{size:,}", ns(lookup and lookup.median), ns(contract and contract.median),
                     ratio.text() if ratio else "n/a", "<= 1.1", verdict(ratio, 1.1),
                     ns(loop and loop.median), loop_ratio.text() if loop_ratio else "n/a",
                     ns(touch and touch.median, 2), ns(listing and listing.median)])
    table(lines, ["members", "lookup, ns/member", "contract by hand, ns/member",
                  "ratio (spread)", "goal", "verdict", "one-pass loop, ns/member (floor)",
                  "lookup vs one-pass loop", "touch of each member, ns/member (floor)",
                  "listing alone, ns/member"], rows)

    small, large = per_member.get(1000), per_member.get(1000000)
    if small and large:
        growth = Ratio(large.median / small.median, large.low / small.high,
                       large.high / small.low)
        lines.append("Cost per member at 1,000,000 members against at 1,000:"
                     f" {growth.text()}, goal <= 2, {verdict(growth, 2.0)} (spread: the"
                     " quartiles of each size against each other).")
        lines.append("")

    lines.append("### Services on the usual document, one thread")
    lines.append("")
    group = "TypicalDocument"
    loaded = bench.time(group, "Is2DLContLoaded")
    by_hand = bench.time(group, "AnchorIs2DLContLoadedByHand")
    ratio = bench.ratio(group, "Is2DLContLoaded", "AnchorIs2DLContLoadedByHand")
    rows = [["`Is2DLContLoaded` vs its platform calls by hand", ns(loaded and loaded.median),
             ns(by_hand and by_hand.median), ratio.text() if ratio else "n/a", "<= 1.2",
             verdict(ratio, 1.2)]]
    for name in ("Get2DLContFromApplicativeContext", "Get2DLAppliContFromCompound"):
        series = bench.time(group, name)
        rows.append([f"`{name}`", ns(series and series.median), "—", "—", "—", "—"])
    table(lines, ["path", "ns/call", "anchor ns/call", "ratio (spread)", "goal", "verdict"], rows)


def report_and_load(lines, bench):
    lines.append("### Report line, handle cast, module load")
    lines.append("")
    rows = []

    def ratio_row(label, group, measured_name, anchor_name, goal, unit=1.0, digits=1):
        measured = bench.time(group, measured_name, unit)
        anchor = bench.time(group, anchor_name, unit)
        ratio = bench.ratio(group, measured_name, anchor_name)
        rows.append([label, ns(measured and measured.median, digits),
                     ns(anchor and anchor.median, digits), ratio.text() if ratio else "n/a",
                     f"<= {goal}" if goal else "—", verdict(ratio, goal) if goal else "—"])

    ratio_row("report line (ns) vs `snprintf` and one `fwrite`", "Report", "Routine",
              "BareSnprintfAndFwrite", 1.05)
    for label, name in (("heap allocations per report, the routine", "Routine"),
                        ("heap allocations per report, through a service", "ThroughService")):
        count = bench.largest("Report", f"{name}_allocations")
        judged = "n/a" if count is None else ("within goal" if count == 0 else "**missed**")
        rows.append([label, ns(count, 0 if not count else 3), "—", "—", "0", judged])
    ratio_row("`_var` from a pointer (ns) vs `QueryInterface` and `Release`", "HandleCast",
              "Handle", "BareQueryInterfaceAndRelease", None)
    ratio_row("load with registration (µs) vs an empty library of the same DT_NEEDED",
              "ModuleLoad", "Brenmod", "EmptyLibrary", 1.5, 1e3, 0)
    ratio_row("its `dlopen` alone (µs) vs the empty library's", "ModuleLoad", "BrenmodDlopen",
              "EmptyLibraryDlopen", None, 1e3, 0)
    for label, first, second in (
            ("registration and the loader's checks (µs): load less `dlopen`", "Brenmod",
             "BrenmodDlopen"),
            ("the empty library's loader checks (µs): load less `dlopen`", "EmptyLibrary",
             "EmptyLibraryDlopen")):
        extra = bench.difference("ModuleLoad", first, second, 1e3)
        rows.append([label, ns(extra and extra.median, 0), "—", "—", "—", "—"])
    pages = [bench.time_counter("ModuleLoad", f"{name}_pages")
             for name in ("Brenmod", "EmptyLibrary", "BrenmodDlopen", "EmptyLibraryDlopen")]
    if None not in pages:
        rows.append(["page faults of the load (the kernel maps up to 16 pages of a file at"
                     " each): the module's, its `dlopen`'s",
                     f"{pages[0].median:.0f}, {pages[2].median:.0f}",
                     f"{pages[1].median:.0f}, {pages[3].median:.0f}", "—", "—", "—"])
    for label, library in (("relocations of the module: own symbols / other libraries'"
                            " symbols / relative", "Brenmod"),
                           ("relocations of the empty library, the same", "EmptyLibrary")):
        counts = [bench.largest("ModuleLoad", f"{library}_{kind}_relocations")
                  for kind in ("own_symbol", "other_symbol", "relative")]
        text = "n/a" if None in counts else " / ".join(f"{count:.0f}" for count in counts)
        rows.append([label, text, "—", "—", "—", "—"])
    table(lines, ["path", "measured", "anchor", "ratio (spread)", "goal", "verdict"], rows)


def inspect_files(lines, bench):
    lines.append("### qor-inspect: the search path and the module file, one thread")
    lines.append("")
    rows = []

    def ratio_row(label, group, measured_name, anchor_name, goal, unit, digits):
        measured = bench.time(group, measured_name, unit)
        anchor = bench.time(group, anchor_name, unit)
        ratio = bench.ratio(group, measured_name, anchor_name)
        rows.append([label, ns(measured and measured.median, digits),
                     ns(anchor and anchor.median, digits), ratio.text() if ratio else "n/a",
                     f"<= {goal}", verdict(ratio, goal)])

    # Each entry's name parsed, kept and sorted: a few times the read of the
    # names alone. A check reads the same headers of both files, the large
    # one's block at its section headers whole, the module's own shorter.
    ratio_row("listing a folder of 10,000 module files (ms) vs reading its names alone",
              "ModuleSearch/Folder", "ListSearchPath", "ReadFoldersAlone", 4.0, 1e6, 2)
    ratio_row("listing a path of 10,000 folders of one module file (ms) vs reading their names"
              " alone", "ModuleSearch/Path", "ListSearchPath", "ReadFoldersAlone", 1.5, 1e6, 1)
    ratio_row("checking the module's file made 1 GiB long (µs) vs its own file",
              "ModuleFile/Check", "LargeFile", "ModuleFile", 1.25, 1e3, 1)
    ratio_row("`qor-inspect --file` on it (ms) vs on the module's own file", "ModuleFile/Tool",
              "ToolOnLargeFile", "ToolOnModuleFile", 1.1, 1e6, 1)
    large = bench.time_counter("ModuleFile/Tool", "ToolOnLargeFile_peak_kib")
    own = bench.time_counter("ModuleFile/Tool", "ToolOnModuleFile_peak_kib")
    memory = bench.counter_ratio("ModuleFile/Tool", "ToolOnLargeFile_peak_kib",
                                 "ToolOnModuleFile_peak_kib")
    rows.append(["its peak resident memory, of the tool or its child (MiB), the same",
                 ns(large and large.median / 1024), ns(own and own.median / 1024),
                 memory.text() if memory else "n/a", "<= 1.05", verdict(memory, 1.05)])
    table(lines, ["path", "measured", "anchor", "ratio (spread)", "goal", "verdict"], rows)


def plot_block(stream, title, points):
    """One block of a plot's data: a title line, then "x median low high"
    for each (x, median, low, high) of `points`."""
    stream.write(f'"{title}"\n')
    for point in points:
        stream.write(" ".join(str(value) for value in point) + "\n")
    stream.write("\n\n")


def write_plot_data(directory, bench, threads):
    """Each plot's data in three files: NAME.dat (the measured paths),
    NAME-anchors.dat (their anchors and floors) and NAME-goals.dat (the
    goals, as lines)."""
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, "threads.dat"), "w") as measured, \
            open(os.path.join(directory, "threads-anchors.dat"), "w") as anchors:
        # The shared increment is left out: at a hundred times its one-thread
        # time it would flatten every other line.
        for label, path, goal in THREAD_PATHS:
            if path == "AnchorSharedIncrement":
                continue
            alone, ratios = threads.row(path)
            if not alone:
                continue
            points = [(1, 1.0, 1.0, 1.0)] + [(c, r.value, r.low, r.high)
                                             for c, r in sorted(ratios.items())]
            plot_block(measured if goal else anchors, label.replace("`", ""), points)
    with open(os.path.join(directory, "threads-goals.dat"), "w") as goals:
        plot_block(goals, "goal: 1.1 (the class-level queries and the service)",
                   [(count, 1.1, 1.1, 1.1) for count in threads.counts])
    sizes = sorted({int(name.split("/")[1]) for name in bench.runs if name.startswith("Compound/")})

    def compound_points(name, factor=1.0):
        points = [(size, bench.time(f"Compound/{size}", name, size)) for size in sizes]
        return [(x, factor * s.median, factor * s.low, factor * s.high) for x, s in points if s]

    with open(os.path.join(directory, "compound.dat"), "w") as stream:
        plot_block(stream, "lookup", compound_points("Lookup"))
    with open(os.path.join(directory, "compound-anchors.dat"), "w") as stream:
        for label, name in (("contract by hand (anchor)", "ContractByHand"),
                            ("one-pass loop (floor)", "HandLoop"),
                            ("touch of each member (floor)", "TouchEachMember"),
                            ("listing alone", "ListingAlone")):
            plot_block(stream, label, compound_points(name))
    with open(os.path.join(directory, "compound-goals.dat"), "w") as stream:
        plot_block(stream, "goal: 1.1 x the contract by hand", compound_points("ContractByHand", 1.1))
        small = bench.time("Compound/1000", "Lookup", 1000) if 1000 in sizes else None
        if small and 1000000 in sizes:
            plot_block(stream, "goal at 1,000,000: 2 x the lookup at 1,000",
                       [(1000000, 2 * small.median, 2 * small.median, 2 * small.median)])

class Installation:
    """The rows of brenframe_installation_bench: for each, per contender,
    the seconds and the peak resident memory (KiB) of each repetition, the
    contenders of a row run in turn within each round."""

    def __init__(self, path):
        with open(path) as stream:
            document = json.load(stream)
        self.context = document["context"]
        self.rows = document["rows"]
        self.read = set()

    def row(self, kind, modules, jobs=None):
        for at, row in enumerate(self.rows):
            if row["kind"] == kind and row["modules"] == modules and row.get("jobs") == jobs:
                self.read.add(at)
                return row
        return None

    def peer(self):
        for at, row in enumerate(self.rows):
            if row["kind"] == "peer":
                self.read.add(at)
                return row
        return None

    def unread(self):
        return [f"{row['kind']} at {row['modules']}" + (f", -j {row['jobs']}" if "jobs" in row
                                                         else "")
                for at, row in enumerate(self.rows) if at not in self.read]

    @staticmethod
    def times(row, contender, per=1.0):
        """Milliseconds (or, with `per`, microseconds per item) of each round."""
        if not row or contender not in row.get("seconds", {}):
            return None
        scale = 1e3 if per == 1.0 else 1e6 / per
        return Series([value * scale for value in row["seconds"][contender]])

    @staticmethod
    def ratio(row, measured, anchor, other_row=None):
        """`measured` against `anchor` round by round (of `other_row` when
        the anchor lies in another row of the same rounds)."""
        theirs = other_row if other_row is not None else row
        if not row or not theirs:
            return None
        mine, base = row["seconds"].get(measured), theirs["seconds"].get(anchor)
        if not mine or not base:
            return None
        series = Series([a / b for a, b in zip(mine, base)])
        return Ratio(series.median, series.low, series.high)

    @staticmethod
    def peak(row, contender):
        if not row or contender not in row.get("peak_kib", {}):
            return None
        return max(row["peak_kib"][contender]) / 1024


COLD_GOAL, WARM_GOAL, TOUCHED_GOAL, SANDBOX_GOAL = 1.3, 2.0, 1.2, 1.05
FIND_GOAL_MS, WARM_MEMORY_GOAL_MB = 50.0, 50.0
# Where the goals that hold at one size are judged.
LARGEST = 10000


def spread_ms(series, digits=1):
    if series is None:
        return "n/a"
    return (f"{series.median:,.{digits}f} ({series.low:,.{digits}f}–"
            f"{series.high:,.{digits}f})")


def mib(value):
    return "n/a" if value is None else f"{value:,.1f}"


def absolute_verdict(series, goal):
    if series is None:
        return "n/a"
    crosses = series.low <= goal < series.high
    note = " (spread crosses it)" if crosses else ""
    if series.median <= goal:
        return "within goal" + note
    return f"**missed** by {percent(series.median / goal - 1)}" + note


def installation_tables(lines, installation):
    context = installation.context
    sizes = context["modules"]
    lines.append("| run | modules | `qor-inspect`, ms | floor, ms | ratio (spread) | goal |"
                 " verdict | peak memory, MiB |")
    lines.append("|---|---|---|---|---|---|---|---|")

    def line(label, modules, row, measured, anchor, goal, other_row=None, judged=True):
        ratio = installation.ratio(row, measured, anchor, other_row)
        mine = installation.times(row, measured)
        theirs = installation.times(other_row if other_row is not None else row, anchor)
        lines.append(f"| {label} | {modules:,} | {spread_ms(mine)} | {spread_ms(theirs)} |"
                     f" {ratio.text() if ratio else 'n/a'} |"
                     f" {'<= ' + str(goal) if goal and judged else '—'} |"
                     f" {verdict(ratio, goal) if goal and judged else '—'} |"
                     f" {mib(installation.peak(row, measured))} |")

    speedups = []
    for modules in sizes:
        one = None
        for jobs in context["jobs"]:
            row = installation.row("cold", modules, jobs)
            line(f"cold, `-j {jobs}`", modules, row, "tool", "floor", COLD_GOAL)
            times = installation.times(row, "tool")
            if jobs == 1 and times:
                one = times.median
            elif one and times:
                speedups.append(f"{modules:,} at -j {jobs}: {one / times.median:.2f}")
        warm = installation.row("warm", modules)
        line("warm, every result stored", modules, warm, "tool", "floor", WARM_GOAL)
        touched = installation.row("touched", modules)
        line("one module touched, against warm", modules, touched, "tool", "tool", TOUCHED_GOAL,
             other_row=warm, judged=modules == LARGEST)
        check = installation.row("check", modules)
        line("warm `--check --all`, against the warm floor", modules, check, "tool", "floor",
             None, other_row=warm)
        sandbox = installation.row("sandbox", modules)
        if sandbox:
            line("the sandbox: cold `-j 1`, against it off", modules, sandbox, "tool", "floor",
                 SANDBOX_GOAL)
    lines.append("")

    lines.append("| goal at one size | measured | goal | verdict |")
    lines.append("|---|---|---|---|")
    find = installation.row("find", LARGEST)
    find_times = installation.times(find, "tool")
    lines.append(f"| warm `--find`, {LARGEST:,} modules, ms | {spread_ms(find_times)} |"
                 f" <= {FIND_GOAL_MS:g} | {absolute_verdict(find_times, FIND_GOAL_MS)} |")
    warm = installation.row("warm", LARGEST)
    peak = installation.peak(warm, "tool")
    peak_mb = None if peak is None else peak * 1024 * 1024 / 1e6
    peak_text = "n/a" if peak is None else f"{peak_mb:,.1f} MB ({peak:,.1f} MiB)"
    peak_verdict = ("n/a" if peak is None else "within goal" if peak_mb <= WARM_MEMORY_GOAL_MB
                    else f"**missed** by {percent(peak_mb / WARM_MEMORY_GOAL_MB - 1)}")
    lines.append(f"| peak memory of a warm run, {LARGEST:,} modules | {peak_text} |"
                 f" <= {WARM_MEMORY_GOAL_MB:g} MB | {peak_verdict} |")
    for modules in sizes:
        if modules == LARGEST:
            continue
        row = installation.row("find", modules)
        lines.append(f"| warm `--find`, {modules:,} modules, ms | "
                     f"{spread_ms(installation.times(row, 'tool'))} | — | — |")
    lines.append("")

    peer = installation.peer()
    if peer and "missing" in peer:
        lines.append(f"The peer was not measured: {peer['missing']} is not installed"
                     " (`scripts/bootstrap analysis`).")
        lines.append("")
    elif peer:
        files = peer["modules"]
        lines.append(f"Per file, µs, over {files} files: `gst-inspect-1.0` over GStreamer's"
                     f" plugins, `qor-inspect` over {files} of the synthetic modules; whole run"
                     " per file, and beyond each program's start (the peer's `--version` over an"
                     " empty plugin folder, the tool's `--version`), which the verdict judges.")
        lines.append("")
        lines.append("| run | `qor-inspect`, µs per file | peer, µs per file |"
                     " beyond start: `qor-inspect` | beyond start: peer |"
                     " ratio beyond start (spread) | goal | verdict |")
        lines.append("|---|---|---|---|---|---|---|---|")
        for label, tool, theirs in (("cold (`-j 1`; the peer's registry empty)", "tool_cold",
                                     "peer_cold"),
                                    ("warm (the results stored; the peer's registry written)",
                                     "tool_warm", "peer_warm")):
            beyond = []
            for run, start in ((tool, "tool_start"), (theirs, "peer_start")):
                beyond.append([(a - b) * 1e6 / files for a, b
                               in zip(peer["seconds"][run], peer["seconds"][start])])
            ratio_series = Series([a / b for a, b in zip(*beyond)])
            ratio = Ratio(ratio_series.median, ratio_series.low, ratio_series.high)
            whole = [installation.times(peer, name, files) for name in (tool, theirs)]
            lines.append(f"| {label} | {spread_ms(whole[0])} | {spread_ms(whole[1])} |"
                         f" {spread_ms(Series(beyond[0]))} | {spread_ms(Series(beyond[1]))} |"
                         f" {ratio.text()} | <= 1.0 | {verdict(ratio, 1.0)} |")
        lines.append("")

    lines.append(
        f"Synthetic modules of twelve interfaces each, half under a soname alone;"
        f" {context['cores']} usable cores ({context['core_list']}); repetitions"
        f" {', '.join(f'{r} at {m:,}' for m, r in zip(sizes, context['repetitions']))};"
        " each time the median with its quartiles, each ratio the median of the rounds' ratios"
        " with its quartiles. Peak memory: the largest resident size of any process of the run"
        " over the repetitions (wait4's; the tool's own where it starts no child), read no lower"
        f" than the launcher's {context['peak_floor_kib'] / 1024:.1f} MiB."
        " The cold run's speed-up over `-j 1`: " + (", ".join(speedups) or "-") + ".")
    lines.append("")


def write_installation_plot_data(directory, installation):
    """Microseconds per module against the number of modules: the tool's
    runs, their floors and the peer at its count, and the goals."""
    context = installation.context
    sizes = context["modules"]
    everything = max(context["jobs"])

    def block(stream, title, kind, contender, jobs=None, factor=1.0):
        points = []
        for modules in sizes:
            times = installation.times(installation.row(kind, modules, jobs), contender, modules)
            if times:
                points.append((modules, factor * times.median, factor * times.low,
                               factor * times.high))
        plot_block(stream, title, points)

    runs = (("cold, -j 1", 1, COLD_GOAL), (f"cold, -j {everything}", everything, COLD_GOAL))
    with open(os.path.join(directory, "installation.dat"), "w") as stream:
        for label, jobs, _ in runs:
            block(stream, label, "cold", "tool", jobs)
        block(stream, "warm", "warm", "tool")
    with open(os.path.join(directory, "installation-anchors.dat"), "w") as stream:
        for label, jobs, _ in runs:
            block(stream, f"floor: {label}", "cold", "floor", jobs)
        block(stream, "floor: warm", "warm", "floor")
        peer = installation.peer()
        for label, run in (("peer: cold", "peer_cold"), ("peer: warm", "peer_warm")):
            if peer and "seconds" in peer:
                per = Installation.times(peer, run, peer["modules"])
                # Across the sizes: the peer's cost per file at its own count.
                plot_block(stream, f"{label}, per file of {peer['modules']}",
                           [(modules, per.median, per.low, per.high) for modules in sizes])
    with open(os.path.join(directory, "installation-goals.dat"), "w") as stream:
        for label, jobs, goal in runs:
            block(stream, f"goal: {goal} x floor, {label}", "cold", "floor", jobs, goal)
        block(stream, f"goal: {WARM_GOAL:g} x floor, warm", "warm", "floor", None, WARM_GOAL)

def errors_section(lines, bench, threads):
    if not bench.errors and not threads.errors:
        return False
    lines.append("### Benchmarks that stopped with an error (their rows show n/a)")
    lines.append("")
    for name, message in sorted(bench.errors.items()):
        lines.append(f"- `{name}`: {message}")
    for message in sorted(set(threads.errors)):
        lines.append(f"- thread rows: {message}")
    lines.append("")
    return True


def update_document(path, text, begin_marker=BEGIN, end_marker=END):
    with open(path) as stream:
        document = stream.read()
    begin, end = document.find(begin_marker), document.find(end_marker)
    if begin < 0 or end < begin:
        sys.exit(f"{path} has no table markers:\n{begin_marker}\n{end_marker}")
    with open(path, "w") as stream:
        stream.write(document[:begin + len(begin_marker)] + "\n\n" + text + document[end:])


def main():
    parser = argparse.ArgumentParser(description="The benchmark table, as markdown.")
    parser.add_argument("benchmarks")
    parser.add_argument("thread_rows")
    parser.add_argument("installation")
    parser.add_argument("--document", help="replace the table between the markers of this file")
    parser.add_argument("--plot-data", help="write the plots' data into this folder")
    arguments = parser.parse_args()
    bench, threads = Benchmarks(arguments.benchmarks), ThreadRows(arguments.thread_rows)
    installation = Installation(arguments.installation)

    lines = []
    context_section(lines, bench, threads)
    class_level(lines, bench)
    thread_rows(lines, threads)
    services(lines, bench)
    report_and_load(lines, bench)
    inspect_files(lines, bench)
    failed = errors_section(lines, bench, threads)
    text = "\n".join(lines)
    installation_lines = []
    installation_tables(installation_lines, installation)
    installation_text = "\n".join(installation_lines)
    print(text)
    print("### qor-inspect over installations\n")
    print(installation_text)
    # A benchmark is added with its row: one that no row reads fails the run.
    unread = bench.unread() + installation.unread()
    if unread:
        print(f"benchmarks that no row of the table reads: {', '.join(unread)}", file=sys.stderr)
        sys.exit(1)
    if arguments.plot_data:
        write_plot_data(arguments.plot_data, bench, threads)
        write_installation_plot_data(arguments.plot_data, installation)
    if arguments.document:
        update_document(arguments.document, text)
        update_document(arguments.document, installation_text, INSTALLATION_BEGIN,
                        INSTALLATION_END)
    if failed:
        sys.exit(1)


if __name__ == "__main__":
    main()
