#!/usr/bin/env python3
"""Measures the tests by planted slips: one-line faults drawn at random from the code that runs in
play, each planted in a scratch copy of the tree, built, and put to the test programs that link it.

    tools/slips/slips.py --seed 7 --count 200 [--jobs 4] [--only Core/] [--new-since COMMIT]
    tools/slips/slips.py --seed 7 --count 20 --list
    tools/slips/slips.py --seed 7 --count 200 --part 2/3    (one of three runs side by side)

The lines drawn from are those of Core/, Plugins/, platform/ and game/ (not the tests, tools,
benchmarks or fuzz targets), each line as likely as any other; comments, blank lines, preprocessor
lines, string contents and lines with nothing a slip could change are never drawn. A slip is one
of these kinds:

    comparison   "<" and "<=", ">" and ">=", "==" and "!=" turned into each other
    constant     an integer constant one more or one less
    index        a subscript one more or one less
    logic        "&&" and "||" swapped
    negation     the condition of an if or a while negated
    dropped      a statement (an assignment, a call, a break) left out
    arguments    two plain arguments of one call swapped
    reset        a reset (x = 0, nullptr, false, {}; a clear() or reset() call) left out
    return       a returned value left out: "return {};"

The scratch copy is the commit (--rev, HEAD by default) unpacked into SCRATCH/src with its own
build folder, configured without unity batches so that one slip recompiles one file. Each slip is
planted there, the test programs that link the changed file (or load a library or run a program
that does) are rebuilt, and their shards run side by side until one fails; the file is restored
before the next slip. A slip whose code does not build is listed and replaced by the next draw.
With --sanitize the survivors run once more in an AddressSanitizer + UndefinedBehaviorSanitizer
build beside the first.

The draws come from the seed alone, so a run can be repeated: every result is appended to
SCRATCH/runs/<run>/results.jsonl as it comes, and the same command resumes an interrupted run. The
draws can be shared among runs side by side: with --part K/N a run takes the draws whose number
is K modulo N (and its share of --count) in a scratch copy of its own, SCRATCH/part-K, and writes
to the same results; the N parts together are the draws of one run, save for those that did not
build, which each part replaces from its own draws. The
table (slips.md beside it) is written after every slip, and each slip's test logs are kept in
logs/<id>. Survivors that no test could catch are marked by hand in an equivalents file, one a
line:

    7#12 | the count is read again before it is used
    Core/PConfig.cpp:120 | if (!(count > 0)) | the caller checked it already

(seed#id, or file:line and the changed line as the table shows it), and counted apart.
"""
import argparse
import fcntl
import hashlib
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tarfile
import tempfile
import time

ROOTS = ("Core/", "Plugins/", "platform/", "game/")
SUFFIXES = (".cpp", ".c", ".h")
# Test doubles kept beside the services they stand in for: they never run in play.
DOUBLES = {"platform/d3d8/D3D8Recording.cpp", "platform/d3d8/D3D8Recording.h"}
# A slip's build recompiles one file, or every file that includes a changed header.
BUILD_SECONDS = 1800

# ----------------------------------------------------------------------------------------------
# Reading the code: comments and string contents blanked, so that every pattern below sees code
# only, at the same columns as the real line.


def blank_comments_and_strings(text):
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
            continue
        raw = RAW_STRING.match(text, i)
        if raw and (i == 0 or not IDENTIFIER_CHAR.match(text[i - 1])):
            end = text.find(")" + raw.group(1) + '"', raw.end())
            end = n if end < 0 else end + len(raw.group(1)) + 2
            out.append('"' + re.sub(r"[^\n]", " ", text[i + 1:end - 1]) + '"')
            i = end
            continue
        if c == "'" and is_digit_separator(text, i):
            out.append(c)
            i += 1
            continue
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            end = min(j + 1, n)
            out.append(c + " " * (end - i - 2) + c)
            i = end
            continue
        out.append(c)
        i += 1
    return "".join(out)


RAW_STRING = re.compile(r'(?:u8|u|U|L)?R"([^()\\\s]{0,16})\(')
IDENTIFIER_CHAR = re.compile(r"\w")


def is_digit_separator(text, i):
    # 1'000'000: the run of word characters before the quote starts with a digit.
    j = i
    while j > 0 and (text[j - 1].isalnum() or text[j - 1] in "_'"):
        j -= 1
    return j < i and text[j].isdigit()


def code_lines(text):
    """The file's lines with comments and string contents blanked; preprocessor lines blank."""
    lines = blank_comments_and_strings(text).split("\n")
    continued = False
    for number, line in enumerate(lines):
        directive = continued or line.lstrip().startswith("#")
        continued = directive and line.rstrip().endswith("\\")
        if directive:
            lines[number] = ""
    return lines


# ----------------------------------------------------------------------------------------------
# The kinds of slip. Each finder takes the blanked line (and the code line before it) and returns
# the changed lines it can make, as (start, end, replacement) edits on the columns of the line.

COMPARISON = re.compile(r"(?<= )(<=|>=|==|!=|<|>)(?= )")
TURNED = {"<": "<=", "<=": "<", ">": ">=", ">=": ">", "==": "!=", "!=": "=="}
INTEGER = re.compile(r"(?<![\w.'])(0[xX][0-9a-fA-F']+|\d[\d']*)([uUlL]*)(?![\w.'])")
LOGIC = re.compile(r"(?<= )(&&|\|\|)(?= |$)")
CONDITION = re.compile(r"^\s*(?:\} )?(?:else )?(?:if|while) (\(.*\));?$")
ARRAY_DECLARATION = re.compile(r"^\s*(?:(?:static|const|constexpr|inline|thread_local) )*"
                               r"[\w:<>]+[ *&]+\w+\[")
TOKEN = r"[\w.\->\[\]:*]+"
ASSIGNMENT = re.compile(r"^" + TOKEN + r" (?:[-+*/%&|^]|<<|>>)?= .+;$")
STEP = re.compile(r"^(?:(?:\+\+|--)" + TOKEN + r"|" + TOKEN + r"(?:\+\+|--));$")
CALL = re.compile(r"^[\w.\->\[\]:*<>]+\(.*\);$")
JUMP = re.compile(r"^(?:break|continue|delete(?:\[\])? " + TOKEN + r");$")
RESET = re.compile(r"^(?:" + TOKEN + r" = (?:0|0u|0\.0f?|nullptr|false|\{\}|-1)"
                   r"|" + TOKEN + r"(?:\.|->)(?:clear|reset)\(\));$")
RETURN = re.compile(r"^return (.+);$")
# Values that "return {};" gives back unchanged, the platform layer's success codes (all 0) among
# them.
DEFAULT_VALUE = re.compile(r"^(?:0|0u|0\.0f?|false|nullptr|NULL|\{\}|[\w:]+(?:\(\)|\{\})"
                           r"|S_OK|D3D_OK|DI_OK|DS_OK|DPN_OK|MMSYSERR_NOERROR)$")
PLAIN_ARGUMENT = re.compile(r"^(?:[A-Za-z_][\w.\->:]*|-?\d[\w.']*)$")
NOT_CALLS = {"if", "while", "for", "switch", "return", "sizeof", "alignof", "decltype", "catch",
             "static_assert", "noexcept", "alignas"}


def balanced(code):
    depth = 0
    for c in code:
        depth += 1 if c in "([{" else -1 if c in ")]}" else 0
        if depth < 0:
            return False
    return depth == 0


def matching(code, start):
    """The index of the bracket closing the one at start, or -1."""
    pairs = {"(": ")", "[": "]", "{": "}"}
    depth = 0
    for i in range(start, len(code)):
        if code[i] in pairs:
            depth += 1
        elif code[i] in pairs.values():
            depth -= 1
            if depth == 0:
                return i
    return -1


def find_comparison(code, previous):
    return [(m.start(), m.end(), TURNED[m.group(1)]) for m in COMPARISON.finditer(code)]


def find_constant(code, previous):
    edits = []
    for m in INTEGER.finditer(code):
        digits = m.group(1).replace("'", "")
        value = int(digits, 16) if digits[:2] in ("0x", "0X") else int(digits, 10)
        for changed in (value + 1, value - 1):
            if changed < 0:
                continue
            text = hex(changed) if digits[:2] in ("0x", "0X") else str(changed)
            edits.append((m.start(1), m.end(1), text))
    return edits


def find_index(code, previous):
    if ARRAY_DECLARATION.match(code):
        return []
    edits = []
    for m in re.finditer(r"(?<=[\w\])])\[(?!\[)", code):
        end = matching(code, m.start())
        inside = code[m.start() + 1:end].strip() if end > 0 else ""
        if inside:
            edits += [(end, end, " + 1"), (end, end, " - 1")]
    return edits


def find_logic(code, previous):
    swapped = {"&&": "||", "||": "&&"}
    return [(m.start(), m.end(), swapped[m.group(1)]) for m in LOGIC.finditer(code)]


def find_negation(code, previous):
    m = CONDITION.match(code)
    if not m or matching(code, m.start(1)) != m.end(1) - 1:
        return []
    condition = code[m.start(1) + 1:m.end(1) - 1]
    if condition.startswith("constexpr"):
        return []
    return [(m.start(1) + 1, m.end(1) - 1, "!(" + "\0" + ")")]


def statement(code, previous):
    """The statement that fills the line, or None where the line does not start and end one."""
    text = code.strip()
    starts = previous.rstrip()[-1:] in (";", "{", "}", ")", ":") or previous.strip() in ("else", "do")
    if not starts or not text.endswith(";") or not balanced(text):
        return None
    return text


def drop(code, text):
    start = code.index(text)
    return [(start, start + len(text), ";")]


def find_dropped(code, previous):
    text = statement(code, previous)
    if not text or RESET.match(text) or RETURN.match(text):
        return []
    if ASSIGNMENT.match(text) or STEP.match(text) or CALL.match(text) or JUMP.match(text):
        return drop(code, text)
    return []


def find_reset(code, previous):
    text = statement(code, previous)
    return drop(code, text) if text and RESET.match(text) else []


def find_return(code, previous):
    text = statement(code, previous)
    m = RETURN.match(text) if text else None
    if not m or DEFAULT_VALUE.match(m.group(1).strip()):
        return []
    start = code.index(text) + len("return ")
    return [(start, start + len(m.group(1)), "{}")]


def find_arguments(code, previous):
    edits = []
    for m in re.finditer(r"(\w+)(?:<[\w:, ]*>)?\(", code):
        if m.group(1) in NOT_CALLS:
            continue
        open_at = m.end() - 1
        close_at = matching(code, open_at)
        if close_at < 0:
            continue
        # Top-level arguments and their columns.
        arguments = []
        depth = 0
        begin = open_at + 1
        for i in range(open_at + 1, close_at + 1):
            c = code[i]
            if c in "([{":
                depth += 1
            elif c in ")]}" and i < close_at:
                depth -= 1
            if depth == 0 and (c == "," or i == close_at):
                arguments.append((begin, i))
                begin = i + 1
        for (a0, a1), (b0, b1) in zip(arguments, arguments[1:]):
            a = code[a0:a1].strip()
            b = code[b0:b1].strip()
            if a == b or not PLAIN_ARGUMENT.match(a) or not PLAIN_ARGUMENT.match(b):
                continue
            # Only two names, or two numbers of one kind: a name and a number seldom share a type.
            if a[0].isdigit() != b[0].isdigit() or ("." in a) != ("." in b):
                continue
            start = code.index(a, a0)
            edits.append((start, code.index(b, b0) + len(b), b + code[start + len(a):code.index(b, b0)] + a))
    return edits


KINDS = {
    "comparison": find_comparison,
    "constant": find_constant,
    "index": find_index,
    "logic": find_logic,
    "negation": find_negation,
    "dropped": find_dropped,
    "arguments": find_arguments,
    "reset": find_reset,
    "return": find_return,
}


def apply(line, edit):
    start, end, text = edit
    # A negation wraps the condition as it stands in the real line.
    text = text.replace("\0", line[start:end])
    return line[:start] + text + line[end:]


def slips_of_line(code, previous):
    """{kind: [edit, ...]} for every kind that can change the line."""
    found = {}
    for kind, finder in KINDS.items():
        edits = finder(code, previous)
        if edits:
            found[kind] = edits
    return found


# ----------------------------------------------------------------------------------------------
# Drawing.


def source_files(src, only):
    files = []
    for root in ROOTS:
        for folder, _, names in os.walk(os.path.join(src, root)):
            for name in names:
                path = os.path.relpath(os.path.join(folder, name), src)
                if name.endswith(SUFFIXES) and path not in DOUBLES and path.startswith(only):
                    files.append(path)
    return sorted(files)


def eligible_lines(src, only):
    """[(path, line number, blanked line, code line before it)] of every line a slip can change."""
    lines = []
    for path in source_files(src, only):
        with open(os.path.join(src, path), encoding="utf-8", errors="surrogateescape") as f:
            code = code_lines(f.read())
        previous = ";"
        for number, line in enumerate(code, 1):
            if not line.strip():
                continue
            if slips_of_line(line, previous):
                lines.append((path, number, line, previous))
            previous = line
    return lines


def draws(src, seed, only):
    """Slips without end, each a dict, the same ones for the same seed and tree."""
    lines = eligible_lines(src, only)
    rng = random.Random(seed)
    texts = {}
    seen = set()
    number = 0
    while True:
        path, line_number, code, previous = rng.choice(lines)
        found = slips_of_line(code, previous)
        kind = rng.choice(sorted(found))
        edit = rng.choice(found[kind])
        if path not in texts:
            with open(os.path.join(src, path), encoding="utf-8", errors="surrogateescape") as f:
                texts[path] = f.read().split("\n")
        before = texts[path][line_number - 1]
        after = apply(before, edit)
        if (path, line_number, after) in seen or after == before:
            continue
        seen.add((path, line_number, after))
        number += 1
        yield {"id": number, "file": path, "line": line_number, "kind": kind,
               "before": before, "after": after}


# ----------------------------------------------------------------------------------------------
# The scratch copy and its builds.


def run(command, **kwargs):
    return subprocess.run(command, check=True, text=True, **kwargs)


def unpack(repo, rev, src):
    """The commit's files in src; files whose content did not change keep their times, so that the
    build folder rebuilds only what differs from the last run's commit."""
    with tempfile.TemporaryDirectory() as temp:
        archive = os.path.join(temp, "tree.tar")
        run(["git", "-C", repo, "archive", "-o", archive, rev])
        with tarfile.open(archive) as tar:
            members = [m for m in tar.getmembers() if m.isfile()]
            wanted = set()
            for member in members:
                wanted.add(member.name)
                target = os.path.join(src, member.name)
                data = tar.extractfile(member).read()
                if os.path.exists(target):
                    with open(target, "rb") as f:
                        if f.read() == data:
                            continue
                os.makedirs(os.path.dirname(target), exist_ok=True)
                with open(target, "wb") as f:
                    f.write(data)
                os.chmod(target, member.mode)
    for folder, _, names in os.walk(src):
        if os.path.relpath(folder, src).split(os.sep)[0].startswith("build"):
            continue
        for name in names:
            path = os.path.relpath(os.path.join(folder, name), src)
            if path not in wanted:
                os.remove(os.path.join(folder, name))


class Build:
    def __init__(self, src, name, jobs, sanitize, normal=None):
        self.src = src
        self.dir = os.path.join(src, name)
        self.jobs = jobs
        self.sanitize = sanitize
        self.normal = normal
        self.env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
        self.env.setdefault("CCACHE_BASEDIR", os.path.dirname(os.path.abspath(src)))
        if sanitize:
            self.env.update(
                CC="clang", CXX="clang++",
                ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0",
                UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1",
                LSAN_OPTIONS="suppressions=" + os.path.join(src, "tests/lsan.supp"))

    def configure(self):
        # Files compiled one by one are named to the compiler as they are; the compiler cache,
        # given a base folder, names them from the build folder ("../Core/PConfig.cpp"), and the
        # tests expect the project's own name in the file of an exception.
        prefix = "-fmacro-prefix-map=../="
        flags = ["-DQEL_UNITY=OFF", "-DQEL_UNITY_TESTS=OFF", "-DQEL_BENCH=OFF",
                 "-DQEL_DEBUG_INFO=lines", "-DCMAKE_C_FLAGS=" + prefix,
                 "-DCMAKE_CXX_FLAGS=" + prefix]
        if self.sanitize:
            # The normal build's tools make the game data: the same files, minutes sooner.
            flags += ["-DCMAKE_BUILD_TYPE=Debug", "-DQEL_SANITIZE=ON",
                      "-DQEL_DATA_TOOLS=" + os.path.join(self.normal.dir, "bin")]
        else:
            flags += ["-DCMAKE_BUILD_TYPE=RelWithDebInfo"]
        run(["cmake", "-S", self.src, "-B", self.dir, "-G", "Ninja"] + flags, env=self.env,
            stdout=subprocess.DEVNULL)

    def build(self, targets, timeout=None):
        """None when built, else (what failed, whether it was code that failed to compile or
        link, the build's output)."""
        process = subprocess.Popen(["ninja", "-C", self.dir, "-j", str(self.jobs)] + targets,
                                   env=self.env, text=True, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, start_new_session=True)
        try:
            output = process.communicate(timeout=timeout)[0]
        except subprocess.TimeoutExpired:
            # The data build runs the game's own code (the tutorial's prepared games): a slip
            # can make it loop.
            # Ninja runs each command in a process group of its own and stops them all when it
            # is told to stop.
            process.terminate()
            try:
                output = process.communicate(timeout=30)[0]
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                output = process.communicate()[0]
            return "timeout after %d s" % timeout, False, output
        if process.returncode == 0:
            return None
        failed = re.findall(r"^FAILED: (.*)$", output, re.M)
        what = failed[0] if failed else output.strip().split("\n")[-1]
        code = not failed or bool(re.search(r"\.o$|\.so$|\.gch$|bin/[\w/]+$", what.split()[0]))
        return what, code, output

    def programs(self, e2e):
        """The test programs, as ninja names them."""
        names = []
        for folder in ("bin/tests", "bin"):
            for name in sorted(os.listdir(os.path.join(self.dir, folder))):
                if name.endswith("_tests") and (e2e or name != "e2e_tests"):
                    names.append(folder + "/" + name)
        return names

    def reach(self, programs):
        """{source file: [test programs that link it, load it or run what does]}."""
        headers = {}
        deps = subprocess.run(["ninja", "-C", self.dir, "-t", "deps"], text=True,
                              stdout=subprocess.PIPE).stdout
        for block in deps.split("\n\n"):
            files = [self.relative(f.strip()) for f in block.split("\n")[1:] if f.strip()]
            sources = [f for f in files if f.endswith((".cpp", ".c"))]
            if sources:
                headers.setdefault(sources[0], set()).update(files)
        reached = {}
        for program in programs:
            inputs = subprocess.run(["ninja", "-C", self.dir, "-t", "inputs", program], text=True,
                                    stdout=subprocess.PIPE).stdout.split()
            for source in map(self.relative, inputs):
                for path in headers.get(source, {source}):
                    reached.setdefault(path, set()).add(program)
        return {path: sorted(programs) for path, programs in reached.items()}

    def relative(self, path):
        return os.path.relpath(os.path.join(self.dir, path), self.src)


# ----------------------------------------------------------------------------------------------
# Running the test programs.


def first_failure(log):
    # A case of a parameterised test is followed by ", where GetParam() = ...".
    failed = re.search(r"^\[  FAILED  \] ([^\s,]+\.[^\s,]+)", log, re.M)
    if failed:
        return failed.group(1)
    return last_started(log) + " (crashed)"


def last_started(log):
    started = re.findall(r"^\[ RUN      \] (\S+)", log, re.M)
    return started[-1] if started else "start-up"


def run_tests(build, programs, jobs, timeouts, logs):
    """The first failure, as "caught by ..." or "timeout in ...", or None when every shard passed.
    Each program runs in as many shards as there are jobs; the first failure stops the rest."""
    tasks = [(program, shard) for program in programs for shard in range(jobs)]
    running = {}
    verdict = None
    while (tasks or running) and not verdict:
        while tasks and len(running) < jobs:
            program, shard = tasks.pop(0)
            log = os.path.join(logs, "%s.%d.log" % (os.path.basename(program), shard))
            with open(log, "w") as out:
                process = subprocess.Popen(
                    [os.path.join(build.dir, program), "--gtest_fail_fast"], cwd=build.src,
                    env=dict(build.env, GTEST_TOTAL_SHARDS=str(jobs), GTEST_SHARD_INDEX=str(shard)),
                    stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
            running[process] = (program, log, time.monotonic())
        time.sleep(0.05)
        for process, (program, log, started) in list(running.items()):
            name = os.path.basename(program)
            if process.poll() is None:
                if time.monotonic() - started > timeouts.get(program, 600):
                    with open(log, errors="replace") as f:
                        verdict = "timeout in %s %s" % (name, last_started(f.read()))
                continue
            del running[process]
            if process.returncode != 0:
                with open(log, errors="replace") as f:
                    verdict = "caught by %s %s" % (name, first_failure(f.read()))
                break
    for process in running:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
    return verdict


def baseline(build, programs, jobs, logs):
    """Seconds each program takes whole; every program must pass on the code as it is."""
    seconds = {}
    for program in programs:
        started = time.monotonic()
        failure = run_tests(build, [program], jobs, {}, logs)
        if failure:
            sys.exit("%s fails without a slip (%s): fix that first" % (program, failure))
        seconds[program] = round(time.monotonic() - started, 1)
        print("-- baseline %s: %.1f s" % (program, seconds[program]), flush=True)
    return seconds


# ----------------------------------------------------------------------------------------------
# The table.


def read_equivalents(path):
    marks = {}
    if not path or not os.path.exists(path):
        return marks
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = [p.strip() for p in line.split(" | ")]
            marks[tuple(parts[:-1])] = parts[-1]
    return marks


def equivalent(marks, seed, result):
    return (marks.get(("%s#%d" % (seed, result["id"]),))
            or marks.get(("%s:%d" % (result["file"], result["line"]), result["after"].strip())))


def cell(text):
    return "`" + text.strip().replace("|", "\\|").replace("`", "'") + "`"


def write_table(path, settings, results, marks):
    counts = {}
    rows = []
    for result in results:
        verdict = result["verdict"]
        survived = verdict.startswith("survived")
        reason = equivalent(marks, settings["seed"], result) if survived else None
        if reason:
            verdict = "equivalent: " + reason
        group = ("does not build" if verdict.startswith("does not build") else
                 "equivalent" if reason else "survived" if survived else "caught")
        age = "new" if result.get("new") else "older"
        counts.setdefault(age, {}).setdefault(group, 0)
        counts[age][group] += 1
        rows.append("| %d | %s:%d | %s | %s | %s | %s | %s | %.0f |" % (
            result["id"], result["file"], result["line"], "new" if result.get("new") else "",
            result["kind"], cell(result["before"]), cell(result["after"]), verdict,
            result["seconds"]))
    lines = ["# Planted slips, seed %s" % settings["seed"], "",
             "Commit %s%s%s; %d slips built and run." % (
                 settings["rev"], ", only " + settings["only"] if settings["only"] else "",
                 ", new: changed since " + settings["new_since"] if settings["new_since"] else "",
                 sum(n for age in counts.values() for g, n in age.items() if g != "does not build")),
             "", "| code | caught | survived | equivalent | does not build | caught of those that could be |",
             "| --- | --- | --- | --- | --- | --- |"]
    for age in sorted(counts) + ["all"]:
        c = counts.get(age) if age != "all" else {
            g: sum(a.get(g, 0) for a in counts.values())
            for g in ("caught", "survived", "equivalent", "does not build")}
        caught, survived = c.get("caught", 0), c.get("survived", 0)
        score = "%.0f%%" % (100.0 * caught / (caught + survived)) if caught + survived else "-"
        lines.append("| %s | %d | %d | %d | %d | %s |" % (age, caught, survived,
                                                         c.get("equivalent", 0),
                                                         c.get("does not build", 0), score))
    lines += ["", "| id | where | new | kind | before | after | verdict | s |",
              "| --- | --- | --- | --- | --- | --- | --- | --- |"] + rows
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


# ----------------------------------------------------------------------------------------------


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--seed", type=int, help="the draw's seed (default: a new one, printed)")
    parser.add_argument("--count", type=int, default=10, help="slips that build, to run")
    parser.add_argument("--jobs", type=int, default=3, help="compile jobs and test shards at once")
    parser.add_argument("--scratch", help="scratch folder (default: build-slips in the repository)")
    parser.add_argument("--rev", default="HEAD", help="the commit to measure")
    parser.add_argument("--only", default="", help="draw only from files under this path")
    parser.add_argument("--new-since", help="mark slips in files changed since this commit")
    parser.add_argument("--equivalents", help="file of survivors marked equivalent by hand")
    parser.add_argument("--list", action="store_true", help="print the draws without running")
    parser.add_argument("--sanitize", action="store_true",
                        help="run the survivors again in a sanitizer build")
    parser.add_argument("--e2e", action="store_true", help="also run the end-to-end tests")
    parser.add_argument("--part", default="1/1",
                        help="K/N: take the draws whose number is K modulo N, beside N-1 others")
    args = parser.parse_args()
    part = re.fullmatch(r"(\d+)/(\d+)", args.part)
    if not part or not 1 <= int(part.group(1)) <= int(part.group(2)):
        sys.exit("--part takes K/N, with K from 1 to N")
    part, parts = int(part.group(1)), int(part.group(2))

    repo = run(["git", "rev-parse", "--show-toplevel"], stdout=subprocess.PIPE,
               cwd=os.path.dirname(os.path.abspath(__file__))).stdout.strip()
    rev = run(["git", "-C", repo, "rev-parse", "--short", args.rev], stdout=subprocess.PIPE).stdout.strip()
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1, 100000)
    scratch = os.path.abspath(args.scratch or os.path.join(repo, "build-slips"))
    # Each part plants its slips in a tree of its own.
    tree = scratch if parts == 1 else os.path.join(scratch, "part-%d" % part)
    src = os.path.join(tree, "src")
    equivalents = args.equivalents or os.path.join(repo, "tools/slips/equivalents.txt")
    print("-- seed %d, commit %s" % (seed, rev), flush=True)

    if args.list:
        # Drawn from a copy of its own, so that a run going on in the scratch copy is left alone.
        with tempfile.TemporaryDirectory() as tree:
            unpack(repo, rev, tree)
            drawn = draws(tree, seed, args.only)
            for _ in range(args.count):
                slip = next(drawn)
                print("%d %s:%d %s\n  - %s\n  + %s" % (slip["id"], slip["file"], slip["line"],
                                                      slip["kind"], slip["before"].strip(),
                                                      slip["after"].strip()))
        return

    os.makedirs(src, exist_ok=True)
    # One run at a time in a scratch copy: each plants its slips in the same files.
    lock = open(os.path.join(tree, "lock"), "w")
    try:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        sys.exit("another run is using %s" % tree)
    restore_planted(tree)
    unpack(repo, rev, src)

    new_files = set()
    if args.new_since:
        new_files = set(run(["git", "-C", repo, "diff", "--name-only", args.new_since, rev],
                            stdout=subprocess.PIPE).stdout.split())
    # What the draws and verdicts depend on: a run resumes only under the same. The commit counts
    # by its code, so that a run goes on after a merge that changed only text or this tool.
    settings = {"seed": seed, "code": code_key(repo, rev), "only": args.only, "e2e": args.e2e,
                "sanitize": args.sanitize}
    run_dir = os.path.join(scratch, "runs", "seed-%d%s" % (seed, "-" + re.sub(r"\W", "_", args.only)
                                                           if args.only else ""))
    logs = os.path.join(run_dir, "logs")
    os.makedirs(logs, exist_ok=True)
    results_path = os.path.join(run_dir, "results.jsonl")
    settings_path = os.path.join(run_dir, "settings.json")
    with locked(settings_path + ".lock"):
        if os.path.exists(settings_path):
            with open(settings_path) as f:
                if json.load(f) != settings:
                    sys.exit("%s holds a run with other settings; remove it or use them" % run_dir)
        else:
            with open(settings_path, "w") as f:
                json.dump(settings, f)
    results = read_results(results_path, new_files)
    if results:
        print("-- resuming after %d draws" % len(results), flush=True)

    normal = Build(src, "build", args.jobs, False)
    builds = [normal] + ([Build(src, "build-asan", args.jobs, True, normal)] if args.sanitize else [])
    state = []
    for build in builds:
        build.configure()
        print("-- building %s" % build.dir, flush=True)
        failure = build.build(["test_programs"])
        if failure:
            sys.exit("the scratch build fails without a slip:\n" + failure[2])
        programs = build.programs(args.e2e)
        # Shared by the parts: the first measures, the others wait for it.
        seconds = cached(os.path.join(scratch, "baseline-%s-%s.json" % (
            os.path.basename(build.dir), settings["code"])),
                         lambda: baseline(build, programs, args.jobs, logs))
        # A hang counts as caught; a program gets five times its whole run, a minute at least (and
        # four times that again to confirm it).
        timeouts = {p: max(60.0, 5 * s) for p, s in seconds.items()}
        state.append((build, build.reach(programs), timeouts))

    table = os.path.join(run_dir, "slips.md")
    heading = dict(settings, rev=rev, new_since=args.new_since)
    marks = read_equivalents(equivalents)

    def mine(slip):
        return (slip["id"] - part) % parts == 0

    share = args.count // parts + (1 if part <= args.count % parts else 0)
    done = {r["id"] for r in results}
    built = sum(1 for r in results
                if mine(r) and not r["verdict"].startswith("does not build"))
    for slip in draws(src, seed, args.only):
        if built >= share:
            break
        if slip["id"] in done or not mine(slip):
            continue
        started = time.monotonic()
        slip["new"] = slip["file"] in new_files
        # Each slip's test logs are kept, to look at what caught it.
        slip_logs = os.path.join(logs, str(slip["id"]))
        os.makedirs(slip_logs, exist_ok=True)
        slip["verdict"] = try_slip(tree, src, slip, state, slip_logs)
        slip["seconds"] = round(time.monotonic() - started, 1)
        slip["build_seconds"] = round(slip.get("build_seconds", 0), 1)
        if not slip["verdict"].startswith("does not build"):
            built += 1
        with locked(results_path + ".lock"):
            with open(results_path, "a") as f:
                f.write(json.dumps(slip) + "\n")
            results = read_results(results_path, new_files)
            write_table(table, heading, results, marks)
        print("%d %s:%d %s: %s (%.0f s, %.0f s of it building)" % (
            slip["id"], slip["file"], slip["line"], slip["kind"], slip["verdict"],
            slip["seconds"], slip.get("build_seconds", 0)), flush=True)
    with locked(results_path + ".lock"):
        write_table(table, heading, read_results(results_path, new_files), marks)
    print("-- table: %s" % table)


class locked:
    """A lock on a file beside what the parts of a run share."""

    def __init__(self, path):
        self.path = path

    def __enter__(self):
        self.file = open(self.path, "w")
        fcntl.flock(self.file, fcntl.LOCK_EX)

    def __exit__(self, *_):
        self.file.close()


def read_results(path, new_files):
    """Every part's results, in the order of their draws."""
    if not os.path.exists(path):
        return []
    with open(path) as f:
        results = [json.loads(line) for line in f if line.strip()]
    for result in results:
        result["new"] = result["file"] in new_files
    return sorted(results, key=lambda r: r["id"])


def code_key(repo, rev):
    """A name for the commit's code: the same for commits that differ only in this tool or in
    text, so that the test programs' first run on them is not repeated."""
    listing = run(["git", "-C", repo, "ls-tree", "-r", rev], stdout=subprocess.PIPE).stdout
    kept = [line for line in listing.split("\n")
            if not line.endswith(".md") and "\ttools/slips/" not in line]
    return hashlib.sha1("\n".join(kept).encode()).hexdigest()[:12]


def cached(path, compute):
    with locked(path + ".lock"):
        if os.path.exists(path):
            with open(path) as f:
                return json.load(f)
        value = compute()
        with open(path, "w") as f:
            json.dump(value, f)
        return value


def try_slip(scratch, src, slip, state, logs):
    path = os.path.join(src, slip["file"])
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        original = f.read()
    lines = original.split("\n")
    lines[slip["line"] - 1] = slip["after"]
    # Written down first, so that an interrupted run puts the file back when it resumes.
    with open(os.path.join(scratch, "planted.json"), "w") as f:
        json.dump({"file": slip["file"], "text": original}, f)
    with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
        f.write("\n".join(lines))
    try:
        for build, reach, timeouts in state:
            programs = reach.get(slip["file"], [])
            if not programs:
                return "survived (no test program links it or runs what does)"
            # The programs that hold the tests of the changed file's folder catch most slips: they
            # are built and run first, and the others only when the slip survives them.
            own = own_programs(reach, slip["file"], programs)
            for group in (own, [p for p in programs if p not in own]):
                if not group:
                    continue
                # The longest programs first, so that the short ones fill the cores beside them.
                group = sorted(group, key=lambda p: -timeouts.get(p, 0))
                started = time.monotonic()
                failure = build.build(group, BUILD_SECONDS)
                slip["build_seconds"] = slip.get("build_seconds", 0) + time.monotonic() - started
                if failure and failure[1]:
                    return "does not build -> redrawn"
                if failure:
                    return "caught by the build: " + failure[0]
                caught = run_tests(build, group, build.jobs, timeouts, logs)
                # A machine busy with other work can hold a shard past its limit: a hang counts
                # only when it holds again with four times as long.
                if caught and caught.startswith("timeout"):
                    caught = run_tests(build, group, build.jobs,
                                       {p: 4 * s for p, s in timeouts.items()}, logs)
                if caught:
                    return caught + (" (sanitizers)" if build.sanitize else "")
        return "survived"
    finally:
        restore_planted(scratch)


def own_programs(reach, path, programs):
    """The programs that compile the tests of the file's folder (tests/ mirrors the source
    folders), or of the nearest folder above it that has tests."""
    folder = os.path.dirname(path).lower()
    while folder:
        prefix = "tests/" + folder + "/"
        own = sorted({p for test, ps in reach.items() if test.lower().startswith(prefix)
                      for p in ps if p in programs})
        if own:
            return own
        folder = os.path.dirname(folder)
    return []


def restore_planted(scratch):
    planted = os.path.join(scratch, "planted.json")
    if not os.path.exists(planted):
        return
    with open(planted) as f:
        saved = json.load(f)
    with open(os.path.join(scratch, "src", saved["file"]), "w", encoding="utf-8",
              errors="surrogateescape") as f:
        f.write(saved["text"])
    os.remove(planted)


if __name__ == "__main__":
    main()
