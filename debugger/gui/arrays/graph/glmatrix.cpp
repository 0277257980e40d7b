/*
 * Makes and multiplies 4 x 4 matrices stored column by column, the layout OpenGL uses, so element
 * [i * 4 + j] is column i, row j.
 */
#include "debugger/gui/arrays/graph/glmatrix.h"

#include <cfloat>
#include <cmath>

GLMatrix identityMatrix()
{
    GLMatrix m{};
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    return m;
}

GLMatrix axisRotationMatrix(float x, float y, float z, float angle)
{
    const float s = std::sqrt(x * x + y * y + z * z);
    // An axis of almost no length has no direction; returning identity also avoids dividing by
    // zero.
    if (s <= FLT_EPSILON)
        return identityMatrix();
    const float theta = float(angle / 180.0 * M_PI);
    x /= s;
    y /= s;
    z /= s;
    const float c = std::cos(theta);
    const float si = std::sin(theta);
    const float t = 1.0f - c;
    // Each source row is one matrix column. For 90 degrees about z the first is about (0, 1, 0,
    // 0): x turns to y.
    return GLMatrix{t * x * x + c,     t * x * y + si * z, t * x * z - si * y, 0.0f,
                    t * x * y - si * z, t * y * y + c,     t * y * z + si * x, 0.0f,
                    t * x * z + si * y, t * y * z - si * x, t * z * z + c,     0.0f,
                    0.0f,               0.0f,               0.0f,               1.0f};
}

GLMatrix multiplyMatrix(const GLMatrix &a, const GLMatrix &b)
{
    // m[col][row]: result[i][j] = sum over k of b[i][k] * a[k][j].
    GLMatrix result{};
    // This is a times b: applied to a column vector, b acts first.
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += b[i * 4 + k] * a[k * 4 + j];
            result[i * 4 + j] = sum;
        }
    }
    return result;
}
