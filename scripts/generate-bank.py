#!/usr/bin/env python3
"""Writes a realistic test bank of any size, for load and speed checks.

    scripts/generate-bank.py [--utf-8] QUESTIONS [GROUPS] > bank.txt

The bank is Windows-1251 with CR LF line ends, like one written on Windows:
numbered questions in GROUPS groups, four to nine answers each with points.
With --utf-8 the same bank is written in UTF-8 without a byte order mark, as
`kvizard --import` writes one.
"""
import random
import sys

WORDS = ("атмосфера давление температура ветер облако осадки климат широта долгота материк океан "
         "река озеро равнина горы вулкан землетрясение течение влажность испарение").split()


def sentence(rng, low, high):
    return " ".join(rng.choice(WORDS) for _ in range(rng.randint(low, high))).capitalize()


def main():
    args = sys.argv[1:]
    encoding = "cp1251"
    if args and args[0] == "--utf-8":
        encoding = "utf-8"
        args = args[1:]
    total = int(args[0])
    groups = int(args[1]) if len(args) > 1 else 3
    rng = random.Random(total * 31 + groups)
    starts = [1 + k * total // groups for k in range(groups)]
    lines = [
        "// Сгенерированный банк вопросов",
        str(total) + " // вопросов в базе",
        str(min(total, 25)) + " // вопросов в тесте",
        ",".join(map(str, starts)),
        "1 // нумерация включена",
        "30 // минут",
        "40,60,75,90",
        "неудовлетворительно,удовлетворительно,хорошо,отлично",
        ") .",
        "[BEGIN KVIZARD_DB]",
    ]
    for n in range(1, total + 1):
        lines.append("%d) %s?" % (n * 10, sentence(rng, 8, 20)))
        count = rng.randint(4, 9)
        best = rng.randint(1, count)
        for a in range(1, count + 1):
            points = 5 if a == best else rng.choice((0, 0, 0, 1, 2, -1))
            lines.append("%d)%d)%s" % (n * 10 + a, points, sentence(rng, 2, 8)))
        lines.append("")
    out = sys.stdout.buffer
    out.write("\r\n".join(lines).encode(encoding))
    out.write(b"\r\n")


if __name__ == "__main__":
    main()
