// VelmGeo: class Velm (geodesy and grid squares).
