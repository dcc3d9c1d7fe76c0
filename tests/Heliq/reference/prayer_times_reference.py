#!/usr/bin/env python3
"""Independent reference for the prayer-time tests.

A second, deliberately plain rendering of the solar formulas and prayer-time rules in Python, using
Python's own proleptic Gregorian datetime for the calendar work. It shares no code with the C++
library; its output is what tests/Heliq/PrayerTimesReferenceTest.cpp checks against.

    python3 tests/Heliq/reference/prayer_times_reference.py            # the reference table
    python3 tests/Heliq/reference/prayer_times_reference.py --worked   # every step of one day
"""
import math
import sys
from datetime import datetime, timedelta, timezone

REF = datetime(2001, 1, 1, tzinfo=timezone.utc)
PI = 3.141592653589793


def rad(d):
    return d * PI / 180


def deg(r):
    return r * 180 / PI


def unwind(x):
    return x - 360 * math.floor(x / 360)


def frac(x):
    return x - math.floor(x)


def round_half_away(x):
    return math.floor(x + 0.5) if x >= 0 else -math.floor(-x + 0.5)


# --- calendar -------------------------------------------------------------------------------------

def instant(y, mo, d, h=0, mi=0, s=0):
    """Seconds since 2001-01-01 UTC of lenient components."""
    y += (mo - 1) // 12
    mo = (mo - 1) % 12 + 1
    t = datetime(y, mo, 1, tzinfo=timezone.utc) + timedelta(days=d - 1, hours=h, minutes=mi, seconds=s)
    return (t - REF).total_seconds()


def fields(t):
    dt = REF + timedelta(seconds=math.floor(t))
    return dt.year, dt.month, dt.day, dt.hour, dt.minute, dt.second


def rounded(t, how):
    y, mo, d, h, mi, s = fields(t)
    if how == "nearest":
        mi += round_half_away(s / 60)
        s = 0
    elif how == "up":
        mi += math.ceil(s / 60)
        s = 0
    return instant(y, mo, d, h, mi, s)


# --- solar ----------------------------------------------------------------------------------------

def julian(y, m, d):
    if m <= 2:
        y -= 1
        m += 12
    b = 2 - int(y / 100) + int(y / 400)
    return math.trunc(365.25 * (y + 4716)) + math.trunc(30.6001 * (m + 1)) + (d + 0.0) + b - 1524.5


def apparent_longitude(T, L0):
    M = rad(unwind(357.52911 + 35999.05029 * T - 0.0001537 * T * T))
    C = ((1.914602 - 0.004817 * T - 0.000014 * T * T) * math.sin(M)
         + (0.019993 - 0.000101 * T) * math.sin(2 * M) + 0.000289 * math.sin(3 * M))
    om = 125.04 - 1934.136 * T
    return unwind(L0 + C - 0.00569 - 0.00478 * math.sin(rad(om)))


def sun(jd):
    T = (jd - 2451545) / 36525
    T2 = T * T
    T3 = T ** 3
    L0 = unwind(280.4664567 + 36000.76983 * T + 0.0003032 * T2)
    Lp = unwind(218.3165 + 481267.8813 * T)
    Om = unwind(125.04452 - 1934.136261 * T + 0.0020708 * T2 + T3 / 450000)
    lam = apparent_longitude(T, L0)
    th0 = unwind(280.46061837 + 360.98564736629 * (36525 * T) + 0.000387933 * T2 - T3 / 38710000)
    dpsi = ((-17.2 / 3600) * math.sin(rad(Om)) - (1.32 / 3600) * math.sin(2 * rad(L0))
            - (0.23 / 3600) * math.sin(2 * rad(Lp)) + (0.21 / 3600) * math.sin(2 * rad(Om)))
    deps = ((9.2 / 3600) * math.cos(rad(Om)) + (0.57 / 3600) * math.cos(2 * rad(L0))
            + (0.1 / 3600) * math.cos(2 * rad(Lp)) - (0.09 / 3600) * math.cos(2 * rad(Om)))
    e0 = 23.439291 - 0.013004167 * T - 0.0000001639 * T2 + 0.0000005036 * T3
    e = e0 + 0.00256 * math.cos(rad(125.04 - 1934.136 * T))
    dec = deg(math.asin(math.sin(rad(e)) * math.sin(rad(lam))))
    ra = unwind(deg(math.atan2(math.cos(rad(e)) * math.sin(rad(lam)), math.cos(rad(lam)))))
    gst = th0 + dpsi * math.cos(rad(e0 + deps))
    return dict(dec=dec, ra=ra, gst=gst)


def interp(y2, y1, y3, n):
    a, b = y2 - y1, y3 - y2
    return y2 + n / 2 * (a + b + n * (b - a))


def interp_angle(y2, y1, y3, n):
    a, b = unwind(y2 - y1), unwind(y3 - y2)
    return unwind(y2 + n / 2 * (a + b + n * (b - a)))


def hours_to_parts(x):
    if x == 0 or not math.isfinite(x) or abs(x) < 2.2250738585072014e-308:
        return None
    h = math.floor(x)
    mi = math.floor((x - h) * 60)
    s = math.floor((x - (h + mi / 60)) * 3600)
    return h, mi, s


class Day:
    def __init__(self, y, m, d, lat, lon):
        self.ymd = (y, m, d)
        self.lat, self.lon = lat, lon
        jd = julian(y, m, d)
        self.s1, self.s2, self.s3 = sun(jd - 1), sun(jd), sun(jd + 1)
        gst, ra = self.s2["gst"], self.s2["ra"]
        m0 = frac((ra - lon - gst) / 360)
        noon = frac((12 - lon / 15) / 24)
        if m0 - noon > 0.5:
            m0 -= 1
        elif noon - m0 > 0.5:
            m0 += 1
        self.m0 = m0
        theta = unwind(gst + 360.985647 * m0)
        a = interp_angle(ra, self.s1["ra"], self.s3["ra"], m0)
        H = theta + lon - a
        if abs(H) > 180:
            H = H - 360 * round_half_away(H / 360)
        self.transit_hours = (m0 - H / 360) * 24
        self.rise_hours = self.at(-0.8333333333333334, False, horizon=True)
        self.set_hours = self.at(-0.8333333333333334, True, horizon=True)

    def at(self, h, after, horizon=False):
        phi, d2 = rad(self.lat), rad(self.s2["dec"])
        num = -0.014543897651582656 if horizon else math.sin(rad(h))
        c = (num - math.sin(phi) * math.sin(d2)) / (math.cos(phi) * math.cos(d2))
        if c < -1 or c > 1:
            return None
        H0 = deg(math.acos(c))
        m = self.m0 + H0 / 360 if after else self.m0 - H0 / 360
        theta = unwind(self.s2["gst"] + 360.985647 * m)
        a = interp_angle(self.s2["ra"], self.s1["ra"], self.s3["ra"], m)
        dl = interp(self.s2["dec"], self.s1["dec"], self.s3["dec"], m)
        H = theta + self.lon - a
        hh = deg(math.asin(math.sin(phi) * math.sin(rad(dl)) + math.cos(phi) * math.cos(rad(dl)) * math.cos(rad(H))))
        dm = (hh - h) / (360 * math.cos(rad(dl)) * math.cos(phi) * math.sin(rad(H)))
        return (m + dm) * 24

    def instant_of(self, hours):
        if hours is None:
            return None
        parts = hours_to_parts(hours)
        if parts is None:
            return None
        return instant(*self.ymd, *parts)


# --- prayer times ---------------------------------------------------------------------------------

METHODS = {
    # fajr, isha, interval, maghrib angle, rounding, method adjustments (fajr..isha)
    "muslimWorldLeague": (18, 17, 0, None, "nearest", (0, 0, 1, 0, 0, 0)),
    "egyptian": (19.5, 17.5, 0, None, "nearest", (0, 0, 1, 0, 0, 0)),
    "karachi": (18, 18, 0, None, "nearest", (0, 0, 1, 0, 0, 0)),
    "ummAlQura": (18.5, 0, 90, None, "nearest", (0, 0, 0, 0, 0, 0)),
    "dubai": (18.2, 18.2, 0, None, "nearest", (0, -3, 3, 3, 3, 0)),
    "moonsightingCommittee": (18, 18, 0, None, "nearest", (0, 0, 5, 0, 3, 0)),
    "northAmerica": (15, 15, 0, None, "nearest", (0, 0, 1, 0, 0, 0)),
    "kuwait": (18, 17.5, 0, None, "nearest", (0, 0, 0, 0, 0, 0)),
    "qatar": (18, 0, 90, None, "nearest", (0, 0, 0, 0, 0, 0)),
    "singapore": (20, 18, 0, None, "up", (0, 0, 1, 0, 0, 0)),
    "tehran": (17.7, 14, 0, 4.5, "nearest", (0, 0, 0, 0, 0, 0)),
    "turkey": (18, 17, 0, None, "nearest", (0, -7, 5, 4, 7, 0)),
}


def seasonal(A, k, a, b, c, d):
    if k < 91:
        return a + (b - a) / 91 * k
    if k < 137:
        return b + (c - b) / 46 * (k - 91)
    if k < 183:
        return c + (d - c) / 46 * (k - 137)
    if k < 229:
        return d + (c - d) / 46 * (k - 183)
    if k < 275:
        return c + (b - c) / 46 * (k - 229)
    return b + (a - b) / 91 * (k - 275)


def solstice_days(doy, year, lat):
    leap = year % 4 == 0 and (year % 100 != 0 or year % 400 == 0)
    n = 366 if leap else 365
    if lat >= 0:
        r = doy + 10
        return r - n if r >= n else r
    r = doy - (173 if leap else 172)
    return r + n if r < 0 else r


def prayer_times(lat, lon, y, m, d, method, madhab=1, rule=None, shafaq="general", trace=None):
    fa, ia, interval, maghrib_angle, rounding, madj = METHODS[method]
    day0 = instant(y, m, d)
    ty, tm, td, *_ = fields(day0 + 86400)
    doy = (datetime(y, m, d) - datetime(y, 1, 1)).days + 1
    today, tomorrow = Day(y, m, d, lat, lon), Day(ty, tm, td, lat, lon)
    sunrise = today.instant_of(today.rise_hours)
    sunset = today.instant_of(today.set_hours)
    next_sunrise = tomorrow.instant_of(tomorrow.rise_hours)
    if None in (sunrise, sunset, next_sunrise) or today.instant_of(today.transit_hours) is None:
        return None
    night = next_sunrise - sunset
    dhuhr = today.instant_of(today.transit_hours)
    asr_alt = deg(math.atan(1 / (madhab + math.tan(rad(abs(lat - today.s2["dec"]))))))
    asr = today.instant_of(today.at(asr_alt, True))
    if rule is None:
        rule = "seventhOfTheNight" if lat > 48 else "middleOfTheNight"
    portion = {"middleOfTheNight": (1 / 2, 1 / 2), "seventhOfTheNight": (1 / 7, 1 / 7),
               "twilightAngle": (fa / 60, ia / 60)}[rule]
    mc = method == "moonsightingCommittee"
    k = solstice_days(doy, y, lat)
    A = abs(lat)

    fajr = today.instant_of(today.at(-fa, False))
    if mc and lat >= 55:
        fajr = sunrise - night / 7
    if mc:
        F = seasonal(A, k, 75 + 28.65 / 55 * A, 75 + 19.44 / 55 * A, 75 + 32.74 / 55 * A, 75 + 48.10 / 55 * A)
        safe = sunrise + round_half_away(-60 * F)
    else:
        safe = sunrise - portion[0] * night
    if fajr is None or fajr < safe:
        fajr = safe

    if interval > 0:
        isha = sunset + interval * 60
    else:
        isha = today.instant_of(today.at(-ia, True))
        if mc and lat >= 55:
            isha = sunset + night / 7
        if mc:
            anchors = {
                "general": (75 + 25.60 / 55 * A, 75 + 2.050 / 55 * A, 75 - 9.21 / 55 * A, 75 + 6.14 / 55 * A),
                "ahmer": (62 + 17.40 / 55 * A, 62 - 7.16 / 55 * A, 62 + 5.12 / 55 * A, 62 + 19.44 / 55 * A),
                "abyad": (75 + 25.60 / 55 * A, 75 + 7.16 / 55 * A, 75 + 36.84 / 55 * A, 75 + 81.84 / 55 * A),
            }[shafaq]
            safe = sunset + round_half_away(60 * seasonal(A, k, *anchors))
        else:
            safe = sunset + portion[1] * night
        if isha is None or isha > safe:
            isha = safe

    maghrib = sunset
    if maghrib_angle is not None:
        mt = today.instant_of(today.at(-maghrib_angle, True))
        if mt is not None and sunset < mt and (isha is None or isha > mt):
            maghrib = mt

    raw = [fajr, sunrise, dhuhr, asr, maghrib, isha]
    if None in raw:
        return None
    if trace is not None:
        trace.update(today=today, tomorrow=tomorrow, night=night, asr_alt=asr_alt, raw=raw, doy=doy, k=k)
    return [rounded(t + 0 * 60 + madj[i] * 60, rounding) for i, t in enumerate(raw)]


# --- the table ------------------------------------------------------------------------------------

PLACES = {
    "jakarta": (-6.2088, 106.8456),
    "makkah": (21.4225241, 39.8261818),
    "newYork": (40.7128, -74.0060),
    "london": (51.5074, -0.1278),
    "oslo": (59.9139, 10.7522),
    "tromso": (69.6492, 18.9553),
    "sydney": (-33.8688, 151.2093),
    "quito": (-0.1807, -78.4678),
    "suva": (-18.1416, 178.4419),
    "apia": (-13.8333, -171.7667),
}

CASES = [
    ("jakarta", (2024, 3, 11), "singapore"),
    ("jakarta", (2024, 12, 25), "muslimWorldLeague"),
    ("makkah", (2024, 6, 21), "ummAlQura"),
    ("makkah", (2025, 1, 15), "ummAlQura"),
    ("newYork", (2024, 3, 15), "northAmerica"),
    ("newYork", (2024, 12, 21), "moonsightingCommittee"),
    ("london", (2024, 6, 21), "muslimWorldLeague"),
    ("london", (2024, 11, 3), "moonsightingCommittee"),
    ("oslo", (2024, 6, 21), "muslimWorldLeague"),
    ("oslo", (2024, 12, 21), "turkey"),
    ("tromso", (2024, 3, 20), "muslimWorldLeague"),
    ("tromso", (2024, 10, 1), "moonsightingCommittee"),
    ("sydney", (2024, 6, 21), "egyptian"),
    ("sydney", (2025, 1, 1), "karachi"),
    ("quito", (2024, 9, 22), "tehran"),
    ("quito", (2024, 2, 29), "dubai"),
    ("suva", (2024, 7, 4), "kuwait"),
    ("apia", (2024, 7, 4), "qatar"),
]


def iso(t):
    y, mo, d, h, mi, s = fields(t)
    return f"{y:04d}-{mo:02d}-{d:02d}T{h:02d}:{mi:02d}:{s:02d}Z"


def table():
    for place, (y, m, d), method in CASES:
        lat, lon = PLACES[place]
        times = prayer_times(lat, lon, y, m, d, method)
        cells = ", ".join(f'"{iso(t)}"' for t in times)
        print(f'    {{"{place}", {lat}, {lon}, {{{y}, {m}, {d}}}, CalculationMethod::{method},\n     {{{cells}}}}},')


def worked():
    trace = {}
    lat, lon = PLACES["london"]
    times = prayer_times(lat, lon, 2024, 6, 21, "muslimWorldLeague", trace=trace)
    t = trace["today"]
    print("julian date", julian(2024, 6, 21))
    for name, s in (("day before", t.s1), ("day", t.s2), ("day after", t.s3)):
        print(name, {k: round(v, 6) for k, v in s.items()})
    print("approx transit", t.m0, "transit hours", t.transit_hours)
    print("sunrise hours", t.rise_hours, "sunset hours", t.set_hours)
    print("asr altitude", trace["asr_alt"], "asr hours", t.at(trace["asr_alt"], True))
    print("fajr -18 hours", t.at(-18, False), "isha -17 hours", t.at(-17, True))
    print("tomorrow sunrise hours", trace["tomorrow"].rise_hours, "night seconds", trace["night"])
    print("raw", [iso(x) for x in trace["raw"]])
    print("final", [iso(x) for x in times])


if __name__ == "__main__":
    worked() if "--worked" in sys.argv else table()
