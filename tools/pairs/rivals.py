#!/usr/bin/python3
# Finds the rivals of the puzzles of a pairs list: the other phrases a caller could type that show
# the same half and fit the same mask, and how strongly two sources back each against the answer.
#
# The sources, both read from Debian packages:
# - the language model: the English 3-gram model of pocketsphinx-en-us (trained on general
#   text), read through python3-sphinxbase. A phrase scores the log probability of its words in a
#   row (and of "X and Y" for a pair X Y, the better of the two); a rival counts only when the
#   model holds the two words next to each other as a seen n-gram, not merely by backing off.
# - the dictionaries: two-word headwords of GCIDE (dict-gcide), FreeDict English-German
#   (dict-freedict-eng-deu) and WordNet (wordnet-base), a hyphen read as a blank. A phrase scores
#   how often its words stand together in the text of GCIDE and FreeDict, headwords included.
# A rival's words must be common words (SCOWL sizes up to 35, up to 20 for a dictionary's), the
# words a caller reaches for; a rival that only puts a little word, a number word or the shown word
# in the hidden place is not one, nor a longer phrase whose runs of three words the model never saw.
# The answer dominates a rival when it scores LM_MARGIN more in the model (three times as likely) and
# DICT_FACTOR times as much in the dictionaries; a rival that the hand-kept list
# tools/pairs/dismissed.txt names for the puzzle is passed over (not a phrase anyone types).
#
#   rivals.py measure PAIRS [-v]          figures per pass and source for a list (-v: each puzzle
#                                         with a rival, and its strongest rivals)
#   rivals.py widen POOL DROPPED          prints WordNet's everyday phrases to add to a pool
#   rivals.py filter POOL KEPT DROPS      keeps the pool lines (field 2 the pair) whose answers
#                                         dominate in both passes; the others go to DROPS, with
#                                         their strongest rival
import collections
import glob
import gzip
import math
import os
import re
import sys

SCOWL = "/usr/share/dict/scowl"
WORDNET = "/usr/share/wordnet"
LM_PATH = "/usr/share/pocketsphinx/model/en-us/en-us.lm.bin"
FREEDICT = "/usr/share/dictd/freedict-eng-deu"
LM_MARGIN = round(math.log(3) / math.log(1.0001))  # the model's log base is 1.0001
# A phrase the dictionaries add to the pool must be as common in the model as the most common
# three quarters of the pairs written by hand and drawn from WordNet: everyday, not merely listed.
EVERYDAY = -170000
DICT_FACTOR = 3
PHRASE_MARGIN = round(math.log(20) / math.log(1.0001))
# Words that make a seen n-gram without making a phrase anyone would type as an answer.
LITTLE = set("""a an the no not all some any each every such at by for from in into of off on onto
out over per to up upon via with about across against along among around as before behind below
beneath beside between beyond during since through till toward towards until within without and
but nor or so yet if than then that though when where whether while i me my mine we us our you your
he him his she her it its they them their this these those who whom whose what which one oneself
himself herself itself myself yourself themselves ourselves am is are was were be been being do
does did have has had could shall should would can will may might must more most very too much
many other only just also even ever here there how why now once else rather quite like back down
away forth apart aside ahead together said says say get got make made two three four five six
seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen seventeen eighteen nineteen
twenty thirty forty fifty sixty seventy eighty ninety hundred thousand million first second
third lately""".split())
OOV = -536870912
HERE = os.path.dirname(os.path.abspath(__file__))


def Words(path):
    with open(path, encoding="latin-1") as f:
        return {line.strip().lower() for line in f if line.strip()}


def CommonWords(largest):
    words = set()
    for path in glob.glob(SCOWL + "/*-words.*"):
        if int(path.rsplit(".", 1)[1]) <= largest:
            words |= {w for w in Words(path) if re.fullmatch(r"[a-z]+('s)?", w)}
    return words


def Mask(text):
    return re.sub(r"[0-9]", "#", re.sub(r"[A-Z]", "*", text))


def Split(pair):
    blank = pair.index(" ")
    return pair[:blank], pair[blank + 1:]


def Keys(pair):
    left, right = Split(pair)
    return (left + " |" + Mask(right)), (right + "|" + Mask(left + " "))


class Model:
    """The n-gram model's view of phrases, with seen n-grams told from backed-off ones."""

    def __init__(self):
        from sphinxbase.sphinxbase import NGramModel

        devnull = os.open(os.devnull, os.O_WRONLY)
        saved = os.dup(2)
        os.dup2(devnull, 2)  # the model's loader logs every step to standard error
        self.lm = NGramModel(LM_PATH)
        os.dup2(saved, 2)
        self.cache = {}
        self.backoff_cache = {}
        self.probes = ["zygote", "quasar", "xylophone", "kumquat", "walrus"]

    def P(self, words):  # log P(words[-1] | words[:-1])
        key = tuple(words)
        if key not in self.cache:
            self.cache[key] = self.lm.prob(list(reversed(words)))
        return self.cache[key]

    def Backoff(self, history):
        # What the model adds to a lower-order probability when it backs off from this history:
        # the most common difference over words that hardly ever follow anything in particular.
        key = tuple(history)
        if key not in self.backoff_cache:
            diffs = collections.Counter(
                self.P(list(history) + [z]) - self.P(list(history[1:]) + [z]) for z in self.probes)
            self.backoff_cache[key] = diffs.most_common(1)[0][0]
        return self.backoff_cache[key]

    def Seen(self, history, word):
        lower = self.P(list(history[1:]) + [word])
        return abs(self.P(list(history) + [word]) - lower - self.Backoff(history)) > 2

    def Score(self, words):
        """Log probability of the words in a row, or None when a junction is not a seen n-gram."""
        if any(self.P([w]) == OOV for w in words):
            return None
        total = self.P([words[0]])
        for i in range(1, len(words)):
            history = words[max(0, i - 2):i]
            if not self.Seen(words[i - 1:i], words[i]):
                return None
            total += self.P(history + [words[i]])
        return total

    def Phrase(self, left, right):
        """Whether the model holds two words as a phrase: seen together, and the second far more
        likely after the first than anywhere."""
        a, b = left.lower().split(), right.lower().split()
        # "x and y" is a phrase when y is far more likely after "x and" than after any "and".
        for history, base in ((a[-1:], []), (a[-1:] + ["and"], ["and"])):
            if self.Seen(history[-1:], b[0]) and self.Score(a + history[1:] + b) is not None:
                if self.P(history[-2:] + [b[0]]) - self.P(base + [b[0]]) >= PHRASE_MARGIN:
                    return True
        return False

    def SeenRuns(self, phrase):
        """Whether every run of three words of a longer phrase is a seen 3-gram: DROP OUT OF
        WATER is seen two words at a time, never as a saying."""
        words = phrase.lower().split()
        return all(self.Seen(words[i - 2:i], words[i]) for i in range(2, len(words)))

    def PairScore(self, left, right):
        a, b = left.lower().split(), right.lower().split()
        plain = self.Score(a + b)
        joined = self.Score(a + ["and"] + b)
        scores = [s for s in (plain, joined) if s is not None]
        return max(scores) if scores else None


def Tokens(text):
    return re.findall(r"[a-z]+(?:'s)?", text.lower())


class Dictionaries:
    """Two-word headwords and the phrase counts of the dictionaries' text."""

    def __init__(self, gcide_dir, wanted_first, wanted_second):
        self.headwords = collections.defaultdict(set)  # phrase -> sources
        self.counts = collections.Counter()
        for name, index, text in (("GCIDE", gcide_dir + "/gcide.index", gcide_dir + "/gcide.dict.dz"),
                                  ("FreeDict", FREEDICT + ".index", FREEDICT + ".dict.dz")):
            with open(index, encoding="utf-8", errors="replace") as f:
                for line in f:
                    self.AddHeadword(line.split("\t", 1)[0], name)
            with gzip.open(text, "rt", encoding="utf-8", errors="replace") as f:
                for line in f:
                    words = Tokens(line)
                    for i in range(len(words) - 1):
                        if words[i] in wanted_first or words[i + 1] in wanted_second:
                            self.counts[words[i] + " " + words[i + 1]] += 1
                        if i + 2 < len(words) and words[i + 1] == "and" and (
                                words[i] in wanted_first or words[i + 2] in wanted_second):
                            self.counts[words[i] + " " + words[i + 2]] += 1
        for part in ("noun", "verb", "adj", "adv"):
            with open(WORDNET + "/index." + part, encoding="latin-1") as f:
                for line in f:
                    if not line.startswith(" "):
                        self.AddHeadword(line.split(" ", 1)[0].replace("_", " "), "WordNet")

    def AddHeadword(self, headword, source):
        words = headword.lower().replace("-", " ").split()
        if len(words) == 3 and words[1] == "and":
            words = [words[0], words[2]]
        if 2 <= len(words) <= 5 and len(" ".join(words)) <= 25:
            self.headwords[" ".join(words)].add(source)

    def Score(self, phrase):
        return self.counts[phrase.lower()] + len(self.headwords.get(phrase.lower(), ()))


def Variants():
    """Spellings of one word that differ by place (SCOWL's regional and variant lists against
    its common list): a word and its partners of the same length, one or two letters apart or two
    letters swapped, plus the hand-kept tools/pairs/variants.txt ('WORD OTHER' a line)."""
    regional, everyday = set(), set()
    for path in glob.glob(SCOWL + "/*-words.*"):
        if int(path.rsplit(".", 1)[1]) > 50:
            continue
        words = {w for w in Words(path) if re.fullmatch(r"[a-z]+", w)}
        (everyday if os.path.basename(path).startswith("english-") else regional).update(words)
    pool = regional | everyday
    by_shape = collections.defaultdict(set)
    for w in pool:
        for i in range(len(w)):
            by_shape[w[:i] + "?" + w[i + 1:]].add(w)
        by_shape["".join(sorted(w)) + "#"].add(w)
    out = collections.defaultdict(set)
    for w in regional:
        near = set()
        for i in range(len(w)):
            near |= by_shape[w[:i] + "?" + w[i + 1:]]
        for v in near | by_shape["".join(sorted(w)) + "#"]:
            if v != w and Related(w, v):
                out[w].add(v)
                out[v].add(w)
    hand = collections.defaultdict(set)
    with open(HERE + "/variants.txt") as f:
        for line in f:
            words = line.split("#", 1)[0].lower().split()
            if len(words) == 2:
                for a, b in (words, words[::-1]):
                    out[a].add(b)
                    hand[a].add(b)
    return out, hand


def Related(a, b, swap_only=False):
    """Whether two words of one length look like spellings of one word: er/re, our/or-like
    letter swaps, s/z, i/y, one vowel for another."""
    diff = [i for i in range(len(a)) if a[i] != b[i]]
    if len(diff) == 2 and diff[1] == diff[0] + 1 and a[diff[0]] == b[diff[1]] and a[diff[1]] == b[diff[0]]:
        return {a[diff[0]], a[diff[1]]} == {"e", "r"}  # centre/center, theatre/theater
    if len(diff) == 1 and not swap_only:
        x, y = sorted((a[diff[0]], b[diff[0]]))
        return (x, y) in {("s", "z"), ("i", "y"), ("o", "u"), ("a", "e"), ("e", "o"), ("c", "s"),
                          ("c", "k"), ("e", "i")}
    return False


def Dismissed():
    """Rivals passed over by hand, as {(pair, rival)}: 'PAIR / RIVAL -- reason'."""
    out = set()
    with open(HERE + "/dismissed.txt") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            pair, rest = line.split(" / ", 1)
            out.add((pair.strip(), rest.split(" -- ", 1)[0].strip()))
    return out


class Judge:
    def __init__(self, pairs):
        gcide_dir = os.environ.get("GCIDE_DIR", "/usr/share/dictd")
        self.common = CommonWords(35)
        self.familiar = CommonWords(20)
        self.model = Model()
        lefts = {Split(p)[0].lower() for p in pairs}
        rights = {Split(p)[1].lower().split()[0] for p in pairs}
        lasts = {Split(p)[1].lower().split()[-1] for p in pairs}
        self.dicts = Dictionaries(gcide_dir, lefts | self.common, rights | lasts | self.common)
        self.dismissed = Dismissed()
        self.variants, self.hand_variants = Variants()
        self.by_length = collections.defaultdict(list)
        for w in self.common:
            self.by_length[(len(w), "'" in w)].append(w.upper())
        # Dictionary headwords by puzzle, both passes.
        self.dict_puzzles = collections.defaultdict(set)
        for phrase in self.dicts.headwords:
            if all(w in self.familiar for w in phrase.split()):
                up = phrase.upper()
                for key in Keys(up):
                    self.dict_puzzles[key].add(up)

    def Variant(self, pair):
        """A word of the pair with another spelling of the same length, as (word, other)."""
        for word in pair.lower().split():
            # The hand-kept spellings first, then er/re, then the rest, so the reason names the
            # likeliest other spelling, the same on every run.
            def Rank(other):
                return (other not in self.hand_variants.get(word, ()), not Related(word, other, True), other)

            for other in sorted(self.variants.get(word, ()), key=Rank):
                if len(other) == len(word):
                    return word.upper(), other.upper()
        return None

    def Candidates(self, hidden):
        """Phrases that fit the mask of a hidden half: one of its words changed for a common word
        of the same mask (all of it, when it is one word)."""
        words = hidden.split(" ")
        out = []
        for i, word in enumerate(words):
            mask = Mask(word)
            if "#" in mask or not word:
                continue
            for w in self.by_length[(len(word), "'" in word)]:
                if w != word and Mask(w) == mask:
                    out.append(" ".join(words[:i] + [w] + words[i + 1:]))
        return out

    @staticmethod
    def Idle(pair, rival):
        """Whether a rival only puts a little word, a number word or the shown word again in the
        hidden place: seen in text, never typed as an answer."""
        words = pair.split()
        changed = [x for x in rival.split() if x not in words]
        return not changed or any(x.lower() in LITTLE for x in changed)

    def Rivals(self, pair, first):
        """(lm rivals, dict rivals) of one pass as lists of (strength over answer, rival)."""
        left, right = Split(pair)
        key = Keys(pair)[0 if first else 1]
        answer_lm = self.model.PairScore(left, right)
        answer_dict = self.dicts.Score(pair)
        lm, dic = [], []
        hidden = right if first else left
        for w in self.Candidates(hidden):
            rival = (left + " " + w) if first else (w + " " + right)
            if (pair, rival) in self.dismissed:
                continue
            if self.Idle(pair, rival):
                continue
            s = self.model.PairScore(*Split(rival))
            if s is None or not self.model.Phrase(*Split(rival)) or not self.model.SeenRuns(rival):
                continue
            if answer_lm is None or s > answer_lm - LM_MARGIN:
                lm.append(((s - (answer_lm if answer_lm is not None else OOV)), rival))
        for rival in self.dict_puzzles.get(key, ()):
            if rival == pair or (pair, rival) in self.dismissed or self.Idle(pair, rival):
                continue
            sources = self.dicts.headwords[rival.lower()]
            r = self.dicts.Score(rival)
            if len(sources) < 2 and r - len(sources) < 3:
                continue  # one dictionary's entry that the dictionaries' text hardly uses
            if answer_dict < DICT_FACTOR * r:
                dic.append((r / max(answer_dict, 0.5), rival))
        return sorted(lm, reverse=True), sorted(dic, reverse=True)


def ReadPairs(path):
    pairs = []
    with open(path) as f:
        for line in f:
            line = line.strip().upper()
            if line and not line.startswith("#") and " " in line:
                pairs.append(line)
    return pairs


def PassRivals(pair):
    return [JUDGE.Rivals(pair, first) for first in (True, False)]


def Measure(path, verbose):
    global JUDGE
    import multiprocessing
    pairs = ReadPairs(path)
    JUDGE = Judge(pairs)
    with multiprocessing.get_context("fork").Pool(int(os.environ.get("JOBS", "4"))) as workers:
        found = workers.map(PassRivals, pairs, chunksize=20)
    figures = collections.Counter()
    for pair, passes in zip(pairs, found):
        any_pass = False
        for (lm, dic), name in zip(passes, ("first", "second")):
            figures[name, "model"] += bool(lm)
            figures[name, "dictionaries"] += bool(dic)
            figures[name, "either"] += bool(lm or dic)
            any_pass = any_pass or bool(lm or dic)
            if verbose and (lm or dic):
                print(f"{name} pass: {pair} / model: {', '.join(r for _, r in lm[:3]) or '-'};"
                      f" dictionaries: {', '.join(r for _, r in dic[:3]) or '-'}")
        figures["pairs with a rival"] += any_pass
    n = len(pairs)
    print(f"pairs: {n}")
    for name in ("first", "second"):
        print(f"{name} pass, puzzles with a rival: model {figures[name, 'model']}"
              f" ({100 * figures[name, 'model'] / n:.1f} %), dictionaries {figures[name, 'dictionaries']}"
              f" ({100 * figures[name, 'dictionaries'] / n:.1f} %), either {figures[name, 'either']}"
              f" ({100 * figures[name, 'either'] / n:.1f} %)")
    print(f"pairs with a rival in a pass: {figures['pairs with a rival']}"
          f" ({100 * figures['pairs with a rival'] / n:.1f} %)")


JUDGE = None


def Verdict(pair):
    """Why a pair is not fair, or None: a number, a spelling variant, or a strong rival."""
    if re.search(r"[0-9]", pair):
        return "a number: other numbers fit its mask"
    variant = JUDGE.Variant(pair)
    if variant:
        return f"{variant[0]} is also spelled {variant[1]}"
    for first, name in ((True, "first"), (False, "second")):
        lm, dic = JUDGE.Rivals(pair, first)
        if lm or dic:
            left, right = Split(pair)
            puzzle = (left + " " + Mask(right)) if first else (Mask(left) + " " + right)
            rivals = [r for _, r in lm[:1]] + [r for _, r in dic[:1] if not lm or r != lm[0][1]]
            source = "the model" if lm and not dic else "the dictionaries" if dic and not lm \
                else "both sources"
            return f"{name} pass {puzzle} is also {' or '.join(rivals)} by {source}"
    return None


def Filter(pool_path, kept_path, drops_path):
    global JUDGE
    import multiprocessing
    with open(pool_path) as f:
        pool = [line.rstrip("\n") for line in f if line.strip()]
    pairs = [line.split("|")[1] for line in pool]
    JUDGE = Judge(pairs)
    with multiprocessing.get_context("fork").Pool(int(os.environ.get("JOBS", "4"))) as workers:
        verdicts = workers.map(Verdict, pairs, chunksize=20)
    with open(kept_path, "w") as kept, open(drops_path, "w") as drops:
        for line, pair, reason in zip(pool, pairs, verdicts):
            if reason:
                print(pair + " -- " + reason, file=drops)
            else:
                print(line, file=kept)


def Widen(pool_path, dropped_path):
    """Prints, in the pool's form, the WordNet entries of familiar words (two words, or a longer
    saying) that are not in the pool or the review's drops and that the model holds as everyday
    phrases. GCIDE and FreeDict headwords only back rivals; they are never a pair."""
    with open(pool_path) as f:
        known = {line.split("|")[1] for line in f if line.strip()}
    with open(dropped_path) as f:
        known |= {line.strip() for line in f if line.strip()}
    familiar = CommonWords(20)
    model = Model()
    dicts = Dictionaries(os.environ.get("GCIDE_DIR", "/usr/share/dictd"), set(), set())
    for phrase in sorted(dicts.headwords):
        words = phrase.split()
        pair = phrase.upper()
        a, b = Split(phrase)
        if not all(w in familiar for w in words) or pair in known or a in LITTLE or b in LITTLE:
            continue
        sources = dicts.headwords[phrase]
        if "WordNet" not in sources:
            continue  # the other dictionaries only measure rivals; the pairs are WordNet's
        if len(words) == 2:
            score = model.PairScore(a, b)
            if score is not None and score >= EVERYDAY and model.Phrase(a, b):
                print(f"0|{pair}|0|0")
        else:
            # A longer phrase: every word seen after the one before, each further word allowed
            # to make it a few times rarer.
            score = model.Score(words)
            if score is not None and score >= EVERYDAY - 70000 * (len(words) - 2):
                print(f"0|{pair}|0|0")


if __name__ == "__main__":
    if sys.argv[1] == "widen":
        Widen(sys.argv[2], sys.argv[3])
    if sys.argv[1] == "measure":
        Measure(sys.argv[2], "-v" in sys.argv[3:])
    elif sys.argv[1] == "filter":
        Filter(*sys.argv[2:5])
