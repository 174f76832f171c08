<%@ WebService Language="C#" Class="Stock" %>
