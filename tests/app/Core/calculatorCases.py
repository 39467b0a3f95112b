"""Random calculator expressions and what they must give, computed with
Python's math module and formatted by printf's "%.6g".

Usage: calculatorCases.py SEED COUNT
Prints one case a line: mode ("rad" or "deg"), a tab, the expression (ending
with "="), a tab, the expected text.
"""
import math
import random
import sys
from fractions import Fraction

PI = 3.141592653589793


class Failure(Exception):
    pass


def infinite():
    return Failure('<infinite>')


def read_literal(text):
    # Digits accumulate as the calculator reads them, so that both sides start
    # from the very same doubles.
    negative = text.startswith('-')
    value, fraction, factor = 0.0, False, 0.1
    for ch in text[1:] if negative else text:
        if ch == '.':
            fraction = True
        elif fraction:
            value += int(ch) * factor
            factor /= 10
        else:
            value = value * 10 + int(ch)
    return -value if negative else value


def signed_zero(result, x):
    return math.copysign(0.0, x) if result == 0 else result


def c_round(x):
    a = abs(x)
    whole = math.floor(a)
    return math.copysign(float(whole + 1 if a - whole >= 0.5 else whole), x)


def c_rint(x):
    return math.copysign(float(round(x)), x)


def c_fdim(x, y):
    if math.isnan(x) or math.isnan(y):
        return math.nan
    return x - y if x > y else 0.0


def c_fmax(x, y):
    if math.isnan(x):
        return y
    if math.isnan(y):
        return x
    return max(x, y)


def c_fmin(x, y):
    if math.isnan(x):
        return y
    if math.isnan(y):
        return x
    return min(x, y)


def c_fma(x, y, z):
    exact = Fraction(x) * Fraction(y) + Fraction(z)
    return float(exact.numerator / exact.denominator) if exact else 0.0


def exponent(y):
    return int(max(-100000, min(100000, math.trunc(y))))


def radians(x):
    return x * PI / 180


def degrees(x):
    return x * 180 / PI


# name: (operand count, degrees in, degrees out, computation)
FUNCTIONS = {
    'abs': (1, 0, 0, math.fabs), 'acos': (1, 0, 1, math.acos), 'acosh': (1, 0, 1, math.acosh),
    'asin': (1, 0, 1, math.asin), 'asinh': (1, 0, 1, math.asinh), 'atan': (1, 0, 1, math.atan),
    'atan2': (2, 0, 1, math.atan2), 'atanh': (1, 0, 1, math.atanh), 'cbrt': (1, 0, 0, math.cbrt),
    'ceil': (1, 0, 0, lambda x: signed_zero(float(math.ceil(x)), x)),
    'cels': (1, 0, 0, lambda x: (x - 32) * 5 / 9), 'cos': (1, 1, 0, math.cos), 'cosh': (1, 1, 0, math.cosh),
    'deg': (1, 0, 0, degrees), 'dim': (2, 0, 0, c_fdim), 'erf': (1, 0, 0, math.erf), 'erfc': (1, 0, 0, math.erfc),
    'exp': (1, 0, 0, math.exp), 'exp2': (1, 0, 0, math.exp2), 'expm1': (1, 0, 0, math.expm1),
    'fahr': (1, 0, 0, lambda x: x * 9 / 5 + 32),
    'floor': (1, 0, 0, lambda x: signed_zero(float(math.floor(x)), x)), 'fma': (3, 0, 0, c_fma),
    'gamma': (1, 0, 0, math.gamma), 'hypot': (2, 0, 0, math.hypot),
    'ldexp': (2, 0, 0, lambda x, y: math.ldexp(x, exponent(y))), 'lgamma': (1, 0, 0, math.lgamma),
    'log': (1, 0, 0, math.log), 'log10': (1, 0, 0, math.log10), 'log1p': (1, 0, 0, math.log1p),
    'log2': (1, 0, 0, math.log2), 'max': (2, 0, 0, c_fmax), 'min': (2, 0, 0, c_fmin),
    'mod': (2, 0, 0, math.fmod), 'nearbyint': (1, 0, 0, c_rint), 'pow': (2, 0, 0, math.pow),
    'rad': (1, 0, 0, radians), 'remainder': (2, 0, 0, math.remainder), 'rint': (1, 0, 0, c_rint),
    'round': (1, 0, 0, c_round), 'scalbn': (2, 0, 0, lambda x, y: math.ldexp(x, exponent(y))),
    'sin': (1, 1, 0, math.sin), 'sinh': (1, 1, 0, math.sinh), 'sqrt': (1, 0, 0, math.sqrt),
    'tan': (1, 1, 0, math.tan), 'tanh': (1, 1, 0, math.tanh),
    'trunc': (1, 0, 0, lambda x: signed_zero(float(math.trunc(x)), x)),
}

OPERATORS = {'+': 1, '-': 1, '*': 2, '/': 2, '%': 2, '^': 3}


def apply(compute, *operands):
    try:
        value = compute(*operands)
    except (ValueError, OverflowError, ZeroDivisionError):
        raise infinite()
    if not math.isfinite(value):
        raise infinite()
    return value


def binary(op, x, y):
    if op == '/' and y == 0:
        raise Failure('<divide by 0>')
    compute = {'+': lambda a, b: a + b, '-': lambda a, b: a - b, '*': lambda a, b: a * b,
               '/': lambda a, b: a / b, '%': math.fmod, '^': math.pow}[op]
    return apply(compute, x, y)


class Number:
    precedence = 9

    def __init__(self, rng):
        kind = rng.random()
        if kind < 0.06:
            self.text, self.value = rng.choice([('pi', PI), ('PI', PI), ('e', 2.718281828459045)])
        else:
            if kind < 0.45:
                digits = str(rng.randint(0, 20))
            elif kind < 0.85:
                digits = '%d.%s' % (rng.randint(0, 99), ''.join(rng.choice('0123456789')
                                                               for _ in range(rng.randint(1, 3))))
            else:
                digits = '.%d' % rng.randint(1, 999)
            self.text = ('-' if rng.random() < 0.25 else '') + digits
            self.value = read_literal(self.text)

    def render(self, rng):
        return self.text

    def evaluate(self, use_degrees):
        return self.value


class Binary:
    def __init__(self, rng, depth):
        self.op = rng.choice(list(OPERATORS))
        self.precedence = OPERATORS[self.op]
        self.left = make(rng, depth - 1)
        self.right = make(rng, depth - 1)

    def render(self, rng):
        left, right = self.left.render(rng), self.right.render(rng)
        if self.left.precedence < self.precedence or (self.left.precedence == self.precedence and self.op == '^'):
            left = '(' + left + ')'
        if self.right.precedence < self.precedence or (self.right.precedence == self.precedence and self.op != '^'):
            right = '(' + right + ')'
        space = ' ' if rng.random() < 0.3 else ''
        return left + space + self.op + space + right

    def evaluate(self, use_degrees):
        x = self.left.evaluate(use_degrees)
        y = self.right.evaluate(use_degrees)
        return binary(self.op, x, y)


class Call:
    precedence = 9

    def __init__(self, rng, depth):
        self.name = rng.choice(sorted(FUNCTIONS))
        self.arguments = [make(rng, depth - 1) for _ in range(FUNCTIONS[self.name][0])]

    def render(self, rng):
        name = self.name.upper() if rng.random() < 0.1 else self.name
        return name + '(' + ', '.join(argument.render(rng) for argument in self.arguments) + ')'

    def evaluate(self, use_degrees):
        _, degrees_in, degrees_out, compute = FUNCTIONS[self.name]
        operands = [argument.evaluate(use_degrees) for argument in self.arguments]
        if use_degrees and degrees_in:
            operands[0] = radians(operands[0])
        value = apply(compute, *operands)
        if use_degrees and degrees_out:
            value = apply(degrees, value)
        return value


def make(rng, depth):
    choice = rng.random()
    if depth <= 0 or choice < 0.3:
        return Number(rng)
    if choice < 0.65:
        return Binary(rng, depth)
    return Call(rng, depth)


def main():
    seed, count = int(sys.argv[1]), int(sys.argv[2])
    rng = random.Random(seed)
    for _ in range(count):
        tree = make(rng, rng.randint(1, 4))
        use_degrees = rng.random() < 0.25
        try:
            expected = '%.6g' % tree.evaluate(use_degrees)
        except Failure as failure:
            expected = str(failure)
        print('%s\t%s=\t%s' % ('deg' if use_degrees else 'rad', tree.render(rng), expected))


main()
