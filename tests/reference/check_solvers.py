"""Compares the module's three solvers with independent least-squares solutions.

A realistic case: an image of 10000 x 8000 pixels, 12 control pairs with a few centimetres of noise,
targets in the millions as in national grid coordinates, scales that differ by up to 10 % and
rotations up to 10 degrees. Helmert and affine are solved by QR on centroid-reduced coordinates;
the XY-scaled model by a fully converged non-linear least-squares fit. The fitted placements must
agree at the image corners to 1e-6 drawing units.
"""
import subprocess
import sys

import numpy as np
from scipy.optimize import least_squares

WIDTH, HEIGHT = 10000.0, 8000.0
CORNERS = np.array([[0, 0], [WIDTH, 0], [0, HEIGHT], [WIDTH, HEIGHT]])
TOLERANCE = 1e-6


def make_case(rng, shear):
    """Pairs from the two-scale model (plus a shear for the linear models) with noise."""
    pixel = rng.uniform(0.05, 0.5)
    mx = pixel * rng.uniform(0.95, 1.05)
    my = mx * rng.uniform(0.9, 1.1)
    phi = np.radians(rng.uniform(-10, 10))
    origin = np.array([rng.uniform(3.4e6, 4.6e6), rng.uniform(5.2e6, 6.1e6)])
    u = mx * np.array([np.cos(phi), np.sin(phi)])
    v = my * np.array([-np.sin(phi), np.cos(phi)]) + shear * pixel * np.array([np.cos(phi), np.sin(phi)])
    image = np.column_stack([rng.uniform(0, WIDTH, 12), rng.uniform(0, HEIGHT, 12)])
    target = origin + image[:, :1] * u + image[:, 1:] * v + rng.normal(0, 0.03, (12, 2))
    return image, target


def ours(tool, kind, image, target):
    text = "".join(f"{x!r} {y!r} {X!r} {Y!r}\n" for (x, y), (X, Y) in zip(image, target))
    out = subprocess.run([tool, "fit", kind], input=text, capture_output=True, text=True, check=True)
    ox, oy, ux, uy, vx, vy = map(float, out.stdout.split())
    return np.array([ox, oy]), np.array([ux, uy]), np.array([vx, vy])


def reduced(image, target):
    ci, ct = image.mean(axis=0), target.mean(axis=0)
    return image - ci, target - ct, ci, ct


def qr_solve(A, b):
    q, r = np.linalg.qr(A)
    return np.linalg.solve(r, q.T @ b)


def helmert(image, target):
    i, t, ci, ct = reduced(image, target)
    n = len(i)
    A = np.zeros((2 * n, 4))
    A[0::2] = np.column_stack([np.ones(n), np.zeros(n), i[:, 0], -i[:, 1]])
    A[1::2] = np.column_stack([np.zeros(n), np.ones(n), i[:, 1], i[:, 0]])
    tx, ty, a, b = qr_solve(A, t.reshape(-1))
    return lambda p: ct + np.array([tx, ty]) + (p - ci) @ np.array([[a, b], [-b, a]])


def affine(image, target):
    i, t, ci, ct = reduced(image, target)
    A = np.column_stack([np.ones(len(i)), i])
    cx, cy = qr_solve(A, t[:, 0]), qr_solve(A, t[:, 1])
    return lambda p: ct + np.column_stack([cx[0] + (p - ci) @ cx[1:], cy[0] + (p - ci) @ cy[1:]])


def scaled_xy(image, target):
    i, t, ci, ct = reduced(image, target)

    def model(q, pts):
        x0, y0, mx, my, phi = q
        c, s = np.cos(phi), np.sin(phi)
        return np.column_stack([x0 + mx * c * pts[:, 0] - my * s * pts[:, 1],
                                y0 + mx * s * pts[:, 0] + my * c * pts[:, 1]])

    a = np.linalg.lstsq(np.column_stack([np.ones(len(i)), i]), t, rcond=None)[0]
    start = [a[0, 0], a[0, 1], np.hypot(a[1, 0], a[1, 1]), np.hypot(a[2, 0], a[2, 1]),
             np.arctan2(a[1, 1], a[1, 0])]
    fit = least_squares(lambda q: (model(q, i) - t).reshape(-1), start, method="lm",
                        xtol=1e-15, ftol=1e-15, gtol=1e-15, max_nfev=10000)
    if fit.status <= 0:
        raise RuntimeError(f"reference fit did not converge: {fit.message}")
    return lambda p: ct + model(fit.x, p - ci)


def corners(origin, u, v):
    return origin + CORNERS[:, :1] * u + CORNERS[:, 1:] * v


def main():
    tool = sys.argv[1]
    rng = np.random.default_rng(20261218)
    worst = {}
    failures = checks = 0
    kinds = (("helmert", helmert), ("affine", affine), ("scaledxy", scaled_xy))
    for case in range(20):
        # Every other case is sheared: only the linear models are asked to fit that.
        shear = 0.0 if case % 2 == 0 else rng.uniform(-0.02, 0.02)
        image, target = make_case(rng, shear)
        for kind, reference in kinds[:2] if shear else kinds:
            got = corners(*ours(tool, kind, image, target))
            want = reference(image, target)(CORNERS.astype(float))
            error = float(np.max(np.abs(got - want)))
            worst[kind] = max(worst.get(kind, 0.0), error)
            checks += 1
            if not error <= TOLERANCE:
                failures += 1
                print(f"case {case} {kind}: corners differ by {error:.3g}")
    for kind, error in worst.items():
        print(f"{kind}: largest difference at the corners {error:.3g} drawing units")
    passed = checks - failures
    print(f"{passed} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
