' Normalize: stretches the tones of a faded grey or colour scan over the full range. A black and
' white page is left as it is.
Option Explicit
Dim oColor
Set oColor = VxServer.CreateAdvColor()

Sub Enhance()
    If Proc.xImage.BitsPerPixel = 1 Then Exit Sub
    Set oColor.Image = Proc.xImage
    oColor.Normalize
End Sub
