#!/usr/bin/env python3
"""Prints the benchmark results as ratios against their anchors.

Reads the JSON that the benchmark binary writes (--benchmark_out_format=json)
and takes, for every benchmark, the fastest of its repetitions: on a shared
machine other work only ever adds time, in bursts that catch some
repetitions and not others, so the fastest is the closest to what the code
itself costs. Absolute times move from run to run; the ratios between
benchmarks of one run are what the table is about. A verdict says only whether the ratio of
this run is within the goal: nothing here fails on a time. The exit status is
1 when a benchmark stopped with an error (a reference not given back, a load
that registered the wrong table): then it measured something else.
"""

import json
import sys

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def load(path):
    with open(path) as stream:
        document = json.load(stream)
    repetitions = {}
    errors = {}
    for run in document["benchmarks"]:
        if run.get("error_occurred"):
            errors[run["run_name"]] = run.get("error_message", "")
            continue
        if run.get("run_type") != "iteration":
            continue
        repetitions.setdefault(run["run_name"], []).append(run)
    results = {}
    for name, runs in repetitions.items():
        scale = UNIT_NS[runs[0]["time_unit"]]
        results[name] = {
            "real": min(run["real_time"] for run in runs) * scale,
            "cpu": min(run["cpu_time"] for run in runs) * scale,
            "runs": runs,
            "repetitions": len(runs),
        }
        # An allocation in any repetition counts; the member count is fixed.
        for counter in ("members_per_iteration", "allocations_per_report"):
            if counter in runs[0]:
                results[name][counter] = max(run[counter] for run in runs)
    return document["context"], results, errors


class Table:
    def __init__(self, context, results, errors):
        self.context = context
        self.results = results
        self.errors = errors

    def find(self, name):
        """The result of `name`, whatever options the benchmark adds to it."""
        if name in self.results:
            return self.results[name]
        for full_name, result in self.results.items():
            if full_name.startswith(name + "/"):
                return result
        return None

    def time(self, name, kind="real"):
        result = self.find(name)
        return result[kind] if result else None

    @staticmethod
    def ratio(numerator, denominator):
        if numerator is None or not denominator:
            return None
        return numerator / denominator

    @staticmethod
    def number(value, digits=2):
        return "n/a" if value is None else f"{value:.{digits}f}"

    @staticmethod
    def verdict(value, within):
        if value is None:
            return ""
        return "within goal" if within(value) else "goal missed"

    def header(self):
        context = self.context
        repetitions = max((r["repetitions"] for r in self.results.values()), default=0)
        load = context.get("load_avg", [])
        print(f"Machine: {context.get('cpu_model', '?')}, {context.get('num_cpus', '?')} CPUs"
              f" at {context.get('mhz_per_cpu', '?')} MHz;"
              f" load average {', '.join(f'{x:.2f}' for x in load)} at start")
        print(f"Build: {context.get('compiler', '?')}, {context.get('build_flags', '?')};"
              f" stdout {context.get('stdout', '?')}")
        print(f"Fastest of {repetitions} repetition(s) per benchmark.")

    def class_level(self):
        print("\nClass-level queries after first use, one thread"
              "                ns/call   ratio  goal")
        rows = [
            ("MetaObject()  vs function-local static", "MetaObject", "AnchorLocalStatic", 1.1),
            ("MetaObject()  vs std::call_once", "MetaObject", "AnchorCallOnce", 1.0),
            ("ClassName()   vs function-local static", "ClassName", "AnchorLocalStaticName", 1.1),
            ("ClassName()   vs std::call_once", "ClassName", "AnchorCallOnceName", 1.0),
        ]
        for label, measured, anchor, goal in rows:
            measured_ns = self.time(f"ClassLevel/{measured}/threads:1")
            anchor_ns = self.time(f"ClassLevel/{anchor}/threads:1")
            value = self.ratio(measured_ns, anchor_ns)
            sign = "<=" if goal == 1.1 else "< "
            within = (lambda v: v <= goal) if goal == 1.1 else (lambda v: v < goal)
            print(f"  {label:<40} {self.number(measured_ns):>7} / {self.number(anchor_ns):>6}"
                  f"  {self.number(value):>5}  {sign}{goal:<4} {self.verdict(value, within)}")

    def thread_counts(self):
        counts = sorted({r["runs"][0]["threads"] for n, r in self.results.items()
                         if n.startswith("ClassLevel/MetaObject/threads:")})
        if not counts:
            return
        print("\nCPU time per call of one thread, relative to one thread alone"
              " (flat = no shared write)")
        print(f"  {'threads':<44}" + "".join(f"{c:>7}" for c in counts) + "   1 thread")
        rows = [
            ("MetaObject()", "ClassLevel/MetaObject"),
            ("ClassName()", "ClassLevel/ClassName"),
            ("function-local static (anchor)", "ClassLevel/AnchorLocalStatic"),
            ("std::call_once (anchor)", "ClassLevel/AnchorCallOnce"),
            ("one shared atomic increment (for contrast)", "ClassLevel/AnchorSharedIncrement"),
            ("Is2DLContLoaded, a document per thread", "TypicalDocument/Is2DLContLoaded"),
        ]
        for label, prefix in rows:
            alone = self.time(f"{prefix}/threads:1", "cpu")
            cells = [self.ratio(self.time(f"{prefix}/threads:{c}", "cpu"), alone) for c in counts]
            print(f"  {label:<44}" + "".join(f"{self.number(c):>7}" for c in cells)
                  + f"  {self.number(alone, 1):>6} ns")

    def handle_cast(self):
        cast = self.time("HandleCast/Handle")
        bare = self.time("HandleCast/BareQueryInterfaceAndRelease")
        print("\nHandle cast                                                      ns/call   ratio")
        print(f"  {'_var from a pointer vs QueryInterface + Release':<56}"
              f" {self.number(cast):>7} / {self.number(bare):>6}  {self.number(self.ratio(cast, bare)):>5}")

    def report(self):
        routine = self.time("Report/Routine")
        bare = self.time("Report/BareSnprintfAndFwrite")
        value = self.ratio(routine, bare)
        print("\nAssertion report to the null device                             ns/line   ratio  goal")
        print(f"  {'report line vs snprintf + one fwrite':<56}"
              f" {self.number(routine):>7} / {self.number(bare):>6}  {self.number(value):>5}"
              f"  <=1.1  {self.verdict(value, lambda v: v <= 1.1)}")
        for label, name in (("heap allocations per report, routine", "Report/Routine"),
                            ("heap allocations per report, through the service",
                             "Report/ThroughService")):
            result = self.find(name)
            count = result.get("allocations_per_report") if result else None
            print(f"  {label:<56} {self.number(count, 0):>7}"
                  f"                  0      {self.verdict(count, lambda v: v == 0)}")

    def compound(self):
        sizes = sorted(int(n.split("/")[2]) for n in self.results
                       if n.startswith("Compound/Lookup/"))
        if not sizes:
            return
        # The lookup has a fixed part (clip-source test, class lookup, the
        # listing's set-up); what each member adds is the slope from one
        # member to N, set against the member calls alone.
        single = self.time("Compound/Lookup/1")
        print("\nGet2DLAppliContFromCompound over N members, ns per member")
        print("        N   lookup  added member  member calls  listing   added member /"
              "   goal")
        print("           (T/N)   (T-T1)/(N-1)  alone         alone     member calls")
        for size in sizes:
            lookup = self.time(f"Compound/Lookup/{size}")
            calls = self.per_member(f"Compound/MemberCallsAlone/{size}")
            listing = self.per_member(f"Compound/ListingAlone/{size}")
            added = None
            if size > 1 and lookup is not None and single is not None:
                added = (lookup - single) / (size - 1)
            value = self.ratio(added, calls)
            print(f"  {size:>7} {self.number(self.per_member(f'Compound/Lookup/{size}'), 1):>8}"
                  f" {self.number(added, 1):>13} {self.number(calls, 1):>13}"
                  f" {self.number(listing, 1):>8} {self.number(value):>16}"
                  f"   <=1.5 {self.verdict(value, lambda v: v <= 1.5)}")

    def per_member(self, name):
        result = self.find(name)
        if not result:
            return None
        return result["real"] / result["members_per_iteration"]

    def typical_document(self):
        print("\nServices end to end on the usual document (compound, part and"
              " layout containers, a feature)")
        for label, name in (
            ("Is2DLContLoaded(feature)", "TypicalDocument/Is2DLContLoaded/threads:1"),
            ("Get2DLContFromApplicativeContext(feature)",
             "TypicalDocument/Get2DLContFromApplicativeContext"),
            ("Get2DLAppliContFromCompound(compound)",
             "TypicalDocument/Get2DLAppliContFromCompound"),
        ):
            print(f"  {label:<56} {self.number(self.time(name), 0):>7} ns")

    def module_load(self):
        module = self.time("ModuleLoad/Brenmod")
        empty = self.time("ModuleLoad/EmptyLibrary")
        to_us = (lambda v: None if v is None else v / 1e3)
        print("\nModule load in a fresh process, with registration              us/load   ratio")
        print(f"  {'Brenmod vs an empty library of the same build':<56}"
              f" {self.number(to_us(module), 0):>7} / {self.number(to_us(empty), 0):>6}"
              f"  {self.number(self.ratio(module, empty)):>5}")

    def failures(self):
        """Lists the benchmarks that stopped with an error; true if any did."""
        if not self.errors:
            return False
        print("\nBenchmarks that stopped with an error (their rows show n/a):")
        for name, message in sorted(self.errors.items()):
            print(f"  {name}: {message}")
        return True


def main():
    if len(sys.argv) != 2:
        sys.exit(f"usage: {sys.argv[0]} <results.json>")
    table = Table(*load(sys.argv[1]))
    table.header()
    table.class_level()
    table.thread_counts()
    table.handle_cast()
    table.report()
    table.compound()
    table.typical_document()
    table.module_load()
    if table.failures():
        sys.exit(1)


if __name__ == "__main__":
    main()
