// The matrix builders of the helper library, for row vectors (p' = p * M) and a left-handed view
// space looking down +z, with depth mapped to 0..1.
#include "d3d8/D3DX8.h"

#include <cmath>

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out)
{
    *out = D3DXMATRIX{};
    out->_11 = out->_22 = out->_33 = out->_44 = 1.0f;
    return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b)
{
    // The product is built in a local and copied out last, so out may be the same matrix as a or
    // b.
    D3DXMATRIX product{};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a->m[row][k] * b->m[k][col];
            product.m[row][col] = sum;
        }
    *out = product;
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float width, float height, float zn, float zf)
{
    *out = D3DXMATRIX{};
    out->_11 = 2.0f / width;
    out->_22 = 2.0f / height;
    // Depth becomes (z - zn) / (zf - zn): with zn 1 and zf 101 the scale is 0.01 and the offset
    // -0.01, so z = 1 gives 0 and z = 101 gives 1.
    out->_33 = 1.0f / (zf - zn);
    out->_43 = zn / (zn - zf);
    out->_44 = 1.0f;
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn,
                                       float zf)
{
    const float yScale = 1.0f / std::tan(fovy / 2.0f);
    const float xScale = yScale / aspect;
    *out = D3DXMATRIX{};
    out->_11 = xScale;
    out->_22 = yScale;
    out->_33 = zf / (zf - zn);
    // This copies view z into w, and the later divide by w makes depth 0 at zn and 1 at zf.
    out->_34 = 1.0f;
    out->_43 = -zn * zf / (zf - zn);
    return out;
}
