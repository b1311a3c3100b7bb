#include "ClosedFormMatting.h"

#include <Eigen/Dense>
#include <Eigen/IterativeLinearSolvers>
#include <Eigen/SparseCore>
#include <algorithm>
#include <array>
#include <vector>

namespace {

// How far a window's colours may be from a line through colour space and still bind alpha
// to them; colours in 0 ... 1. Smaller lets alpha follow a textured wall's colours between
// strands of hair, larger blurs the strands; of 1e-6 ... 1e-3, this one matted the strands
// over a textured wall (tst_matting) best within a hundred iterations.
constexpr double regularisation = 1e-4;
// The pull towards the first guess, against a Laplacian whose diagonal is about 1 ... 10:
// only enough to settle what the colours leave open; more holds gaps between strands of
// hair at the guess.
constexpr double guessWeight = 1e-5;
constexpr double tolerance = 1e-3;
// From the mask as the first guess, the band settles within a hundred: a bound on the cost
// where a flat, over-exposed wall leaves a wide band.
constexpr int maxIterations = 100;

// Two pixels of a 3 x 3 window lie at most two apart: a pixel's row of the Laplacian is a
// 5 x 5 stencil around it.
constexpr int reach = 2;
constexpr int stencilSide = 2 * reach + 1;
using TStencil = std::array<double, stencilSide * stencilSide>;

using TColour = Eigen::Vector3d;

} // namespace

QImage ClosedFormAlpha(const QImage& picture, const TTrimap& trimap) {
    if (picture.size() != trimap.Alpha.size() || picture.size() != trimap.Unknown.size())
        return {};
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    const int width = source.width();
    const int height = source.height();
    const auto at = [width](int x, int y) { return size_t(y) * width + x; };

    std::vector<TColour> colours(size_t(width) * height);
    // The unknowns' numbers in raster order, -1 for sure pixels.
    std::vector<int> number(colours.size(), -1);
    std::vector<QPoint> unknowns;
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        const uchar* doubt = trimap.Unknown.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            colours[at(x, y)] = TColour(qRed(line[x]), qGreen(line[x]), qBlue(line[x])) / 255.0;
            if (doubt[x]) {
                number[at(x, y)] = int(unknowns.size());
                unknowns.push_back({x, y});
            }
        }
    }
    QImage alpha = trimap.Alpha.copy();
    if (unknowns.empty() || width < 3 || height < 3)
        return alpha;
    const auto known = [&](int x, int y) { return trimap.Alpha.constScanLine(y)[x] / 255.0; };

    // The windows that hold an unknown: those centred within a pixel of one, inside the
    // picture.
    std::vector<uchar> window(colours.size(), 0);
    for (const QPoint p : unknowns)
        for (int cy = std::max(1, p.y() - 1); cy <= std::min(height - 2, p.y() + 1); ++cy)
            for (int cx = std::max(1, p.x() - 1); cx <= std::min(width - 2, p.x() + 1); ++cx)
                window[at(cx, cy)] = 1;

    // Each window adds to the rows of its unknown pixels: delta_ij - (1 + (I_i - mu)^T
    // (Sigma + eps / 9)^-1 (I_j - mu)) / 9.
    std::vector<TStencil> rows(unknowns.size(), TStencil{});
    for (int cy = 1; cy < height - 1; ++cy)
        for (int cx = 1; cx < width - 1; ++cx) {
            if (!window[at(cx, cy)])
                continue;
            std::array<TColour, 9> pixel;
            TColour mean = TColour::Zero();
            for (int k = 0; k < 9; ++k) {
                pixel[k] = colours[at(cx + k % 3 - 1, cy + k / 3 - 1)];
                mean += pixel[k];
            }
            mean /= 9.0;
            Eigen::Matrix3d covariance = Eigen::Matrix3d::Zero();
            for (TColour& p : pixel) {
                p -= mean;
                covariance += p * p.transpose();
            }
            covariance = covariance / 9.0 + Eigen::Matrix3d::Identity() * (regularisation / 9.0);
            const Eigen::Matrix3d inverse = covariance.inverse();
            std::array<TColour, 9> scaled;
            for (int k = 0; k < 9; ++k)
                scaled[k] = inverse * pixel[k];
            int rowOf[9];
            for (int k = 0; k < 9; ++k)
                rowOf[k] = number[at(cx + k % 3 - 1, cy + k / 3 - 1)];
            // Symmetric: each pair once, to the rows of whichever of the two is unknown.
            for (int i = 0; i < 9; ++i)
                for (int j = i; j < 9; ++j) {
                    if (rowOf[i] < 0 && rowOf[j] < 0)
                        continue;
                    const double value =
                        (i == j ? 1.0 : 0.0) - (1.0 + scaled[i].dot(pixel[j])) / 9.0;
                    const int dx = j % 3 - i % 3, dy = j / 3 - i / 3;
                    if (rowOf[i] >= 0)
                        rows[size_t(rowOf[i])][(dy + reach) * stencilSide + dx + reach] += value;
                    if (rowOf[j] >= 0 && j != i)
                        rows[size_t(rowOf[j])][(reach - dy) * stencilSide + reach - dx] += value;
                }
        }

    // The unknowns' rows; the sure pixels' columns go to the right-hand side.
    const int n = int(unknowns.size());
    // Solved in single precision: alpha needs three digits, and it halves what each
    // iteration reads.
    Eigen::SparseMatrix<float, Eigen::RowMajor> system(n, n);
    system.reserve(Eigen::Index(n) * stencilSide * stencilSide);
    Eigen::VectorXf right(n), guess(n);
    for (int row = 0; row < n; ++row) {
        const QPoint p = unknowns[size_t(row)];
        guess[row] = float(known(p.x(), p.y()));
        double sum = guessWeight * guess[row];
        system.startVec(row);
        for (int s = 0; s < stencilSide * stencilSide; ++s) {
            const int x = p.x() + s % stencilSide - reach, y = p.y() + s / stencilSide - reach;
            if (x < 0 || y < 0 || x >= width || y >= height)
                continue;
            const double value =
                rows[size_t(row)][size_t(s)] + (x == p.x() && y == p.y() ? guessWeight : 0.0);
            if (value == 0.0)
                continue;
            const int column = number[at(x, y)];
            if (column >= 0)
                system.insertBack(row, column) = float(value);
            else
                sum -= value * known(x, y);
        }
        right[row] = float(sum);
    }
    system.finalize();

    Eigen::ConjugateGradient<decltype(system), Eigen::Lower | Eigen::Upper> solver;
    solver.setTolerance(tolerance);
    solver.setMaxIterations(maxIterations);
    solver.compute(system);
    const Eigen::VectorXf solved = solver.solveWithGuess(right, guess);
    for (int row = 0; row < n; ++row) {
        const QPoint p = unknowns[size_t(row)];
        alpha.scanLine(p.y())[p.x()] =
            uchar(std::lround(std::clamp(solved[row], 0.0f, 1.0f) * 255.0));
    }
    return alpha;
}
