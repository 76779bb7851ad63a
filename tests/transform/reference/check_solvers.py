"""Compares the module's three fits with independent least-squares solutions.

Four families of cases, each fitted through the module's whole fit (placement and s0):
- realistic: an image of 10000 x 8000 pixels, 12 control pairs with a few centimetres of noise,
  targets in the millions as in national grid coordinates, scales that differ by up to 10 % and
  rotations up to 10 degrees;
- mirrored: the same with the image mirrored (det(U, V) < 0) and 0.3 units of noise;
- sheared: pixel axes 15 and 30 degrees from perpendicular, fitted with the XY-scaled model;
- clustered: six pairs in a patch of 20 or 200 pixels around pixel (35000, 28000) of a large
  sheet, with UTM targets.
Helmert and affine are compared with the exact rational least-squares solution (fractions), the
XY-scaled model with a Gauss-Newton iteration in 40 digits, converged to 1e-35. The fitted
placements must agree at the image corners to the case's tolerance, and
s0 must agree to the printed digit.
"""
import subprocess
import sys
from fractions import Fraction

import mpmath as mp
import numpy as np
from scipy.optimize import least_squares


def ours(tool, kind, image, target):
    text = "".join(f"{x!r} {y!r} {X!r} {Y!r}\n" for (x, y), (X, Y) in zip(image, target))
    out = subprocess.run([tool, "fit", kind], input=text, capture_output=True, text=True)
    if out.returncode != 0:
        return None
    ox, oy, ux, uy, vx, vy, s0 = map(float, out.stdout.split())
    return np.array([ox, oy]), np.array([ux, uy]), np.array([vx, vy]), s0


def solve_exact(N, r):
    """Gauss-Jordan elimination in rationals."""
    m = len(r)
    a = [row[:] + [r[i]] for i, row in enumerate(N)]
    for k in range(m):
        p = next(i for i in range(k, m) if a[i][k] != 0)
        a[k], a[p] = a[p], a[k]
        for i in range(m):
            if i != k and a[i][k] != 0:
                f = a[i][k] / a[k][k]
                a[i] = [x - f * y for x, y in zip(a[i], a[k])]
    return [a[i][m] / a[i][i] for i in range(m)]


def least_squares_exact(rows, values):
    """The exact solution of the normal equations of rows . p = values."""
    m = len(rows[0])
    N = [[sum(r[i] * r[j] for r in rows) for j in range(m)] for i in range(m)]
    rhs = [sum(r[i] * v for r, v in zip(rows, values)) for i in range(m)]
    return solve_exact(N, rhs)


def exact(image, target):
    img = [(Fraction(x), Fraction(y)) for x, y in image]
    tgt = [(Fraction(X), Fraction(Y)) for X, Y in target]
    return img, tgt


def helmert(image, target):
    img, tgt = exact(image, target)
    rows, values = [], []
    for (x, y), (X, Y) in zip(img, tgt):
        rows += [[1, 0, x, -y], [0, 1, y, x]]
        values += [X, Y]
    tx, ty, a, b = least_squares_exact(rows, values)
    return (tx, ty), (a, b), (-b, a), 4


def affine(image, target):
    img, tgt = exact(image, target)
    rows = [[1, x, y] for x, y in img]
    a0, a1, a2 = least_squares_exact(rows, [X for X, _ in tgt])
    b0, b1, b2 = least_squares_exact(rows, [Y for _, Y in tgt])
    return (a0, b0), (a1, b1), (a2, b2), 6


def scaled_xy(image, target):
    """Seeded by scipy's non-linear fit, then Gauss-Newton in 40 digits until it stands still."""
    ci, ct = image.mean(axis=0), target.mean(axis=0)
    i, t = image - ci, target - ct

    def model(q, pts):
        x0, y0, mx, my, phi = q
        c, s = np.cos(phi), np.sin(phi)
        return np.column_stack([x0 + mx * c * pts[:, 0] - my * s * pts[:, 1],
                                y0 + mx * s * pts[:, 0] + my * c * pts[:, 1]])

    a = np.linalg.lstsq(np.column_stack([np.ones(len(i)), i]), t, rcond=None)[0]
    u, v = a[1], a[2]
    # The V scale takes the sign of det(U, V): a mirrored image has a negative one.
    start = [a[0, 0], a[0, 1], np.hypot(*u), np.copysign(np.hypot(*v), u[0] * v[1] - u[1] * v[0]),
             np.arctan2(u[1], u[0])]
    fit = least_squares(lambda q: (model(q, i) - t).reshape(-1), start, method="lm",
                        xtol=1e-15, ftol=1e-15, gtol=1e-15, max_nfev=10000)
    if fit.status <= 0:
        raise RuntimeError(f"reference fit did not converge: {fit.message}")

    mp.mp.dps = 40
    # Reduced by the float centroids, exactly: the reduction is part of the reference's own frame.
    cx, cy = mp.mpf(float(ci[0])), mp.mpf(float(ci[1]))
    cX, cY = mp.mpf(float(ct[0])), mp.mpf(float(ct[1]))
    pts = [(mp.mpf(float(x)) - cx, mp.mpf(float(y)) - cy, mp.mpf(float(X)) - cX, mp.mpf(float(Y)) - cY)
           for (x, y), (X, Y) in zip(image, target)]
    q = mp.matrix([mp.mpf(float(value)) for value in fit.x])
    for _ in range(100):
        x0, y0, mx, my, phi = q
        c, s = mp.cos(phi), mp.sin(phi)
        J, r = [], []
        for x, y, X, Y in pts:
            J.append([1, 0, c * x, -s * y, -mx * s * x - my * c * y])
            J.append([0, 1, s * x, c * y, mx * c * x - my * s * y])
            r += [X - (x0 + mx * c * x - my * s * y), Y - (y0 + mx * s * x + my * c * y)]
        J, r = mp.matrix(J), mp.matrix(r)
        d = mp.lu_solve(J.T * J, J.T * r)
        q = q + d
        if mp.norm(d) < mp.mpf(10) ** -35:
            break
    else:
        raise RuntimeError("40-digit Gauss-Newton did not converge")
    x0, y0, mx, my, phi = q
    U = (mx * mp.cos(phi), mx * mp.sin(phi))
    V = (-my * mp.sin(phi), my * mp.cos(phi))
    origin = (cX + x0 - cx * U[0] - cy * V[0], cY + y0 - cx * U[1] - cy * V[1])
    to_fraction = lambda value: Fraction(mp.nstr(value, 40, min_fixed=-mp.inf, max_fixed=mp.inf))
    return (tuple(map(to_fraction, origin)), tuple(map(to_fraction, U)), tuple(map(to_fraction, V)), 5)


def corners_and_s0(placement, image, target, width, height):
    """Image corners and s0, in rationals for an exact placement."""
    (ox, oy), (ux, uy), (vx, vy), parameters = placement
    corners = [(ox + cx * ux + cy * vx, oy + cx * uy + cy * vy)
               for cx, cy in ((0, 0), (width, 0), (0, height), (width, height))]
    squares = 0
    for (x, y), (X, Y) in zip(image, target):
        x, y, X, Y = map(Fraction, (x, y, X, Y)) if isinstance(ox, Fraction) else (x, y, X, Y)
        squares += (X - (ox + x * ux + y * vx)) ** 2 + (Y - (oy + x * uy + y * vy)) ** 2
    redundancy = 2 * len(image) - parameters
    return [(float(a), float(b)) for a, b in corners], float(np.sqrt(float(squares) / redundancy))


def sheet(rng, width, height, count, mirrored=False, shear_degrees=0.0, noise=0.03, patch=None):
    """Pairs from a two-scale model with the V axis turned by the shear, plus noise."""
    pixel = rng.uniform(0.05, 0.5)
    mx = pixel * rng.uniform(0.95, 1.05)
    my = mx * rng.uniform(0.9, 1.1) * (-1 if mirrored else 1)
    phi = np.radians(rng.uniform(-10, 10))
    theta = phi + np.radians(shear_degrees)
    origin = np.array([rng.uniform(3.4e6, 4.6e6), rng.uniform(5.2e6, 6.1e6)])
    u = mx * np.array([np.cos(phi), np.sin(phi)])
    v = my * np.array([-np.sin(theta), np.cos(theta)])
    if patch is None:
        image = np.column_stack([rng.uniform(0, width, count), rng.uniform(0, height, count)])
    else:
        (cx, cy), size = patch
        image = np.column_stack([rng.uniform(cx - size / 2, cx + size / 2, count),
                                 rng.uniform(cy - size / 2, cy + size / 2, count)])
    target = origin + image[:, :1] * u + image[:, 1:] * v + rng.normal(0, noise, (count, 2))
    return image, target


REFERENCES = {"helmert": helmert, "affine": affine, "scaledxy": scaled_xy}


def cases(rng):
    """(name, kinds, image, target, width, height, corner tolerance)."""
    for case in range(20):
        # Every other case is sheared: only the linear models are asked to fit that.
        shear = 0.0 if case % 2 == 0 else np.degrees(rng.uniform(-0.02, 0.02))
        kinds = ("helmert", "affine") if shear else ("helmert", "affine", "scaledxy")
        yield (f"realistic {case}", kinds, *sheet(rng, 10000, 8000, 12, shear_degrees=shear),
               10000, 8000, 1e-6)
    for case in range(6):
        yield (f"mirrored {case}", ("affine", "scaledxy"),
               *sheet(rng, 10000, 8000, 12, mirrored=True, noise=0.3), 10000, 8000, 1e-6)
    for shear in (15, -15, 30, -30):
        yield (f"sheared {shear} degrees", ("scaledxy",),
               *sheet(rng, 10000, 8000, 12, shear_degrees=shear), 10000, 8000, 1e-6)
    for size, tolerance in ((20, 1e-4), (200, 1e-5)):
        for case in range(4):
            image, target = sheet(rng, 0, 0, 6, patch=((35000, 28000), size))
            yield (f"clustered {size} px {case}", ("helmert", "affine", "scaledxy"), image, target,
                   40000, 32000, tolerance)


def main():
    tool = sys.argv[1]
    rng = np.random.default_rng(20261218)
    worst = {}
    failures = checks = 0
    for name, kinds, image, target, width, height, tolerance in cases(rng):
        for kind in kinds:
            checks += 1
            got = ours(tool, kind, image, target)
            if got is None:
                failures += 1
                print(f"{name} {kind}: the fit was refused")
                continue
            origin, u, v, s0 = got
            parameters = {"helmert": 4, "affine": 6, "scaledxy": 5}[kind]
            got_corners, _ = corners_and_s0((origin, u, v, parameters), image, target, width, height)
            want_corners, want_s0 = corners_and_s0(REFERENCES[kind](image, target), image, target,
                                                   width, height)
            error = float(np.max(np.abs(np.array(got_corners) - np.array(want_corners))))
            family = name.rsplit(" ", 1)[0]
            worst[(family, kind)] = max(worst.get((family, kind), 0.0), error)
            if not error <= tolerance:
                failures += 1
                print(f"{name} {kind}: corners differ by {error:.3g}")
            if f"{s0:.3f}" != f"{want_s0:.3f}":
                failures += 1
                print(f"{name} {kind}: s0 {s0:.3f}, expected {want_s0:.3f}")
    for (family, kind), error in sorted(worst.items()):
        print(f"{family} {kind}: largest difference at the corners {error:.3g} drawing units")
    print(f"{checks - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
